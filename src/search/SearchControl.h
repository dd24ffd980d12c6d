#pragma once

namespace corvex {

// What the shell needs of the search driver: whether a search (or a keyword query) is running,
// and a way to stop it. The data module owns the driver behind this interface; the main
// window's "Stop" button and its close query reach it through the data module.
class TSearchControl {
  public:
    virtual ~TSearchControl() = default;
    // A scan or a keyword query is under way.
    virtual bool isRunning() const = 0;
    // Sets the scanner's cancel flag; the scan ends at its next check and keeps its hits.
    virtual void cancel() = 0;
};

}  // namespace corvex
