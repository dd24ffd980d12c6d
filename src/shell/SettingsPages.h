#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/Prompter.h"
#include "shell/Settings.h"
#include "shell/SettingsStore.h"

namespace corvex {

// What the settings dialog edits, apart from its widgets: the choices its lists offer, which
// setting each colour and font control holds, and when a change reaches corvex.ini. Every
// change goes into the settings store at once, which tells its listeners (the panels apply it
// from there); "Now" also writes the item to the file at once, "AtExit" leaves that to the
// writing of all settings at exit.

struct TColorSlot {
    std::int32_t TSettings::*field = nullptr;
    const char* item = nullptr;
    TWriteWhen when = TWriteWhen::Now;
    TColorForm form = TColorForm::Name;
};

// One line of an element list: its caption, the text colour and (where the page has a
// background swatch) the background colour it edits.
struct TColorElement {
    const char* caption;
    TColorSlot font;
    TColorSlot background;   // field == nullptr: the element has no background of its own
    bool underline = false;  // drawn underlined in the list, as it is in the grid
};

const std::vector<TColorElement>& concordanceElements();
const std::vector<TColorElement>& frequencyElements();
const std::vector<TColorElement>& sheetViewElements();
const std::vector<TColorElement>& pictureViewElements();

// A font chosen in the font dialog: family, size and text colour, each with its item.
struct TFontSlot {
    std::string TSettings::*name = nullptr;
    std::int32_t TSettings::*size = nullptr;
    std::int32_t TSettings::*color = nullptr;
    const char* nameItem = nullptr;
    const char* sizeItem = nullptr;
    const char* colorItem = nullptr;
    TWriteWhen when = TWriteWhen::AtExit;
    TColorForm colorForm = TColorForm::Name;
};

namespace font_slots {
extern const TFontSlot kMainResultHeader;
extern const TFontSlot kQueryResultHeader;
extern const TFontSlot kFrequencyWord;
extern const TFontSlot kFrequencyCount;
extern const TFontSlot kQueryPanel;
extern const TFontSlot kCollocationList;
extern const TFontSlot kSheetView;
extern const TFontSlot kPictureView;
}  // namespace font_slots

// The settings as the dialog changes them, through the store. Writes that fail throw EIniFile
// after the value is already held in memory and the listeners were told (it is written again
// at exit).
class TSettingsPages {
  public:
    // "Default Language", "Line Size"/"Font Size" and "Scope" lists.
    static constexpr std::array<const char*, 6> kLanguages = {"English", "French",  "German",
                                                              "Spanish", "Italian", "Old English"};
    static constexpr std::array<int, 11> kFontSizes = {7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22};
    static constexpr std::array<int, 10> kScopes = {500,  1000,  2000,  3000,  5000,
                                                    7000, 10000, 12000, 15000, 20000};
    static constexpr std::array<const char*, 3> kToolBarPositions = {"Top", "Bottom", "Hide"};

    // "Text Encoding" of the Others page and of the search panel: the names the TextEncoding
    // setting holds, each with its caption.
    struct TEncodingChoice {
        const char* name;
        const char* caption;
    };
    static constexpr std::array<TEncodingChoice, 4> kTextEncodings = {
        {{"Auto", "Auto"}, {"Shift_JIS", "Shift-JIS"}, {"Latin-1", "Latin-1"}, {"UTF-8", "UTF-8"}}};
    // The index of a stored name in kTextEncodings; a name the setting does not know is Auto.
    static std::size_t textEncodingIndex(std::string_view stored);
    // What Auto does, said in the hints of both.
    static constexpr const char* kAutoEncodingHint =
        "Auto reads a corpus as UTF-8 when its files (the first 64 KiB of each of the first 64) "
        "are UTF-8 and hold characters beyond ASCII. Otherwise it decides between Shift-JIS and "
        "Latin-1 once for a whole body of text (all the lines of a result, the whole corpus "
        "settings table, a whole menu), never from one short text.";

    // Spin ranges.
    static constexpr int kRefreshIntervalMin = 1, kRefreshIntervalMax = 600;
    static constexpr int kSearchThreadsMax = 256;  // 0 means one per core
    static constexpr int kCopyPositionMin = 10, kCopyPositionMax = 100;
    static constexpr int kMruMin = 5, kMruMax = 10;
    static constexpr int kLineSpaceMin = 16, kLineSpaceMax = 60;

    explicit TSettingsPages(TSettingsStore& store) : m_store(store) {}

    const TSettings& settings() const { return m_store.settings(); }

    // --- Plain values: held at once, written at once when `when` is Now ---
    void setString(std::string TSettings::*field, const char* item, std::string value,
                   TWriteWhen when);
    void setInteger(std::int32_t TSettings::*field, const char* item, std::int32_t value,
                    TWriteWhen when);
    void setBoolean(bool TSettings::*field, const char* item, bool value, TWriteWhen when);

    // --- Colours and fonts ---
    std::int32_t color(const TColorSlot& slot) const { return settings().*slot.field; }
    void setColor(const TColorSlot& slot, std::int32_t color);
    TFontChoice font(const TFontSlot& slot) const;
    void setFont(const TFontSlot& slot, const TFontChoice& font);

    // --- The copy position and length ---
    struct TRange {
        int min;
        int max;
    };
    // The lengths a position allows: position + 20 .. position + 120.
    static TRange copyLengthRange(int position);
    // A new position: stored, with the length brought into the range it allows.
    void setCopyPosition(int position);

    // --- Lists ---
    // "(Not Assigned)" followed by the names of the *.reg files of the folder (no subfolders),
    // in name order.
    static std::vector<std::string> regexMenuNames(const std::filesystem::path& regHelpFolder);
    // The entry a stored name shows: itself when listed, else "(Not Assigned)" (index 0).
    static std::size_t regexMenuIndex(const std::vector<std::string>& names,
                                      std::string_view stored);

    // The text beside a font button: name, a blank, the size and " points".
    static std::string fontLabel(std::string_view name, std::int32_t size);
    // The sixteen colours of the font-colour choosers, named as they show ("Black", ...).
    static std::vector<TColorChoice> namedColors();
    // The sixteen colours' index of a colour, or -1.
    static int namedColorIndex(std::int32_t color);

  private:
    TSettingsStore& m_store;
};

}  // namespace corvex
