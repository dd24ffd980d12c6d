#pragma once

namespace corvex {

// A panel that shows settings. The main window tells each one to apply them when they have
// been read at the first show, the Settings dialog after each of its changes, and each puts
// back what it changed itself (a font enlarged, a column shown) before the settings are written
// or applied anew. Panels register with the main window (TMainForm::addSettingsSubscriber).
class TSettingsSubscriber {
  public:
    virtual ~TSettingsSubscriber() = default;
    virtual void applySettings() = 0;
    virtual void storeSettings() = 0;
};

}  // namespace corvex
