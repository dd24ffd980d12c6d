/*
 * Holds the tables and helpers the settings dialog edits through: colour element lists for each
 * view, the font slots, and the TSettingsPages methods that hand every edit to the TSettingsStore
 * it references. Each table entry carries a field pointer, its ini item, when it is written and in
 * which colour form, so a page only passes the entry and the value. The store then sets the field,
 * tells listeners and, for Now, writes the item. The static helpers build list contents (encoding
 * index, regex menu files, font labels, named colours) and touch no state.
 */
#include "shell/SettingsPages.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "shell/RegFiler.h"
#include "shell/RegexMenuDesign.h"

namespace corvex {

// Passes the stored name through textEncodingFromName and back, so the comparison is against the
// spelling textEncodingName gives and not the raw text. If no kTextEncodings entry has that name,
// the result is index 0, the Auto entry.
std::size_t TSettingsPages::textEncodingIndex(std::string_view stored) {
    const std::string_view name = textEncodingName(textEncodingFromName(stored));
    for (std::size_t i = 0; i < kTextEncodings.size(); ++i)
        if (name == kTextEncodings[i].name) return i;
    return 0;
}

namespace fs = std::filesystem;

namespace {

using S = TSettings;
// Short aliases so the tables below fit; kNow and the two forms are what the slot helper and the
// font slots use.
constexpr TWriteWhen kNow = TWriteWhen::Now;
constexpr TColorForm kName = TColorForm::Name;
constexpr TColorForm kInt = TColorForm::Integer;

// Every colour built here is written at once; only the form varies, Name unless kInt is passed.
constexpr TColorSlot slot(std::int32_t S::*field, const char* item,
                          TColorForm form = TColorForm::Name) {
    return {field, item, kNow, form};
}
// A value-initialised slot with a null field, used as the background of elements that have none.
constexpr TColorSlot kNone{};

// Compares the extension without regard to case: "menu.REG" gives ".REG", then ".reg", so it
// matches. "a.regx" gives ".regx", whose size of 5 fails before any lowering.
bool hasRegExtension(const fs::path& p) {
    const std::string ext = p.extension().string();
    if (ext.size() != 4) return false;
    std::string lower = ext;
    // The cast to unsigned char keeps std::tolower away from negative char values, which are
    // undefined behaviour for it.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == ".reg";
}

}  // namespace

// Built on first call and returned by reference, so callers may keep the reference. Every
// concordance entry has kNone as its background, so this page edits text colours only; the two
// underlined entries are drawn that way in the list.
const std::vector<TColorElement>& concordanceElements() {
    static const std::vector<TColorElement> v = {
        {"Line", slot(&S::concordanceLineColor, "ConcordanceLineColor"), kNone},
        {"Primary Keyword",
         slot(&S::concordanceViewPrimaryKeywordColor, "ConcordanceViewPrimaryKeywordColor"), kNone},
        {"Secondary Keyword (Underline)",
         slot(&S::concordanceViewSecondaryKeywordColor, "ConcordanceViewSecondaryKeywordColor"),
         kNone, true},
        {"Primary Sort Key",
         slot(&S::concordanceViewPrimarySortKeyColor, "ConcordanceViewPrimarySortKeyColor"), kNone},
        {"Secondary Sort Key",
         slot(&S::concordanceViewSecondarySortKeyColor, "ConcordanceViewSecondarySortKeyColor"),
         kNone},
        {"Tertiary Sort Key",
         slot(&S::concordanceViewTertiarySortKeyColor, "ConcordanceViewTertiarySortKeyColor"),
         kNone},
        // Written as an integer now; the exit writes it as a name again.
        {"Mark (Underline)", slot(&S::concordanceViewMarkColor, "ConcordanceViewMarkColor", kInt),
         kNone, true},
    };
    return v;
}

// Text colours are written as names except Highlight, which is written as an integer; every
// background is written as an integer.
const std::vector<TColorElement>& frequencyElements() {
    static const std::vector<TColorElement> v = {
        {"Word (Default)", slot(&S::frequencyViewWordFontColor, "FrequencyViewWordFontColor"),
         slot(&S::frequencyViewWordBackgroundColor, "FrequencyViewWordBackgroundColor", kInt)},
        {"Excluded Word",
         slot(&S::frequencyViewExcludedWordFontColor, "FrequencyViewExcludedWordFontColor"),
         slot(&S::frequencyViewExcludedWordBackgroundColor,
              "FrequencyViewExcludedWordBackgroundColor", kInt)},
        {"Included Word",
         slot(&S::frequencyViewIncludedWordFontColor, "FrequencyViewIncludedWordFontColor"),
         slot(&S::frequencyViewIncludedWordBackgroundColor,
              "FrequencyViewIncludedWordBackgroundColor", kInt)},
        {"Count", slot(&S::frequencyViewCountFontColor, "FrequencyViewCountFontColor"),
         slot(&S::frequencyViewCountBackgroundColor, "FrequencyViewCountBackgroundColor", kInt)},
        {"Highlight",
         slot(&S::frequencyViewHighlightFontColor, "FrequencyViewHighlightFontColor", kInt),
         slot(&S::frequencyViewHighlightBackgroundColor, "FrequencyViewHighlightBackgroundColor",
              kInt)},
    };
    return v;
}

// Same pattern as the frequency table: name-form text colours apart from Highlight, integer-form
// backgrounds throughout.
const std::vector<TColorElement>& sheetViewElements() {
    static const std::vector<TColorElement> v = {
        {"Word", slot(&S::sheetViewWordFontColor, "SheetViewWordFontColor"),
         slot(&S::sheetViewWordBackgroundColor, "SheetViewWordBackgroundColor", kInt)},
        {"Total", slot(&S::sheetViewTotalFontColor, "SheetViewTotalFontColor"),
         slot(&S::sheetViewTotalBackgroundColor, "SheetViewTotalBackgroundColor", kInt)},
        {"Total Left", slot(&S::sheetViewTotalLeftFontColor, "SheetViewTotalLeftFontColor"),
         slot(&S::sheetViewTotalLeftBackgroundColor, "SheetViewTotalLeftBackgroundColor", kInt)},
        {"Total Right", slot(&S::sheetViewTotalRightFontColor, "SheetViewTotalRightFontColor"),
         slot(&S::sheetViewTotalRightBackgroundColor, "SheetViewTotalRightBackgroundColor", kInt)},
        {"Collocates Left",
         slot(&S::sheetViewCollocatesLeftFontColor, "SheetViewCollocatesLeftFontColor"),
         slot(&S::sheetViewCollocatesLeftBackgroundColor, "SheetViewCollocatesLeftBackgroundColor",
              kInt)},
        {"Primary Keyword",
         slot(&S::sheetViewPrimaryKeywordFontColor, "SheetViewPrimaryKeywordFontColor"),
         slot(&S::sheetViewPrimaryKeywordBackgroundColor, "SheetViewPrimaryKeywordBackgroundColor",
              kInt)},
        {"Collocates Right",
         slot(&S::sheetViewCollocatesRightFontColor, "SheetViewCollocatesRightFontColor"),
         slot(&S::sheetViewCollocatesRightBackgroundColor,
              "SheetViewCollocatesRightBackgroundColor", kInt)},
        {"Highlight", slot(&S::sheetViewHighlightFontColor, "SheetViewHighlightFontColor", kInt),
         slot(&S::sheetViewHighlightBackgroundColor, "SheetViewHighlightBackgroundColor", kInt)},
    };
    return v;
}

// Each caption pairs a column with its word or count cell; Highlight again writes both colours as
// integers, the rest write the text colour as a name.
const std::vector<TColorElement>& pictureViewElements() {
    static const std::vector<TColorElement> v = {
        {"Collocates Left (Word)",
         slot(&S::pictureViewCollocatesLeftWordFontColor, "PictureViewCollocatesLeftWordFontColor"),
         slot(&S::pictureViewCollocatesLeftWordBackgroundColor,
              "PictureViewCollocatesLeftWordBackgroundColor", kInt)},
        {"Collocates Left (Count)",
         slot(&S::pictureViewCollocatesLeftCountFontColor,
              "PictureViewCollocatesLeftCountFontColor"),
         slot(&S::pictureViewCollocatesLeftCountBackgroundColor,
              "PictureViewCollocatesLeftCountBackgroundColor", kInt)},
        {"Primary Keyword (Word)",
         slot(&S::pictureViewPrimaryKeywordWordFontColor, "PictureViewPrimaryKeywordWordFontColor"),
         slot(&S::pictureViewPrimaryKeywordWordBackgroundColor,
              "PictureViewPrimaryKeywordWordBackgroundColor", kInt)},
        {"Primary Keyword (Count)",
         slot(&S::pictureViewPrimaryKeywordCountFontColor,
              "PictureViewPrimaryKeywordCountFontColor"),
         slot(&S::pictureViewPrimaryKeywordCountBackgroundColor,
              "PictureViewPrimaryKeywordCountBackgroundColor", kInt)},
        {"Collocates Right (Word)",
         slot(&S::pictureViewCollocatesRightWordFontColor,
              "PictureViewCollocatesRightWordFontColor"),
         slot(&S::pictureViewCollocatesRightWordBackgroundColor,
              "PictureViewCollocatesRightWordBackgroundColor", kInt)},
        {"Collocates Right (Count)",
         slot(&S::pictureViewCollocatesRightCountFontColor,
              "PictureViewCollocatesRightCountFontColor"),
         slot(&S::pictureViewCollocatesRightCountBackgroundColor,
              "PictureViewCollocatesRightCountBackgroundColor", kInt)},
        {"Highlight",
         slot(&S::pictureViewHighlightFontColor, "PictureViewHighlightFontColor", kInt),
         slot(&S::pictureViewHighlightBackgroundColor, "PictureViewHighlightBackgroundColor",
              kInt)},
    };
    return v;
}

namespace font_slots {
// The two concordance header fonts wait for the exit and store their colour as an integer. The
// query panel and collocation list also wait but use the name form. The frequency, sheet and
// picture view fonts are written at once with the name form.
const TFontSlot kMainResultHeader{&S::concordanceViewMainResultHeaderFontName,
                                  &S::concordanceViewMainResultHeaderFontSize,
                                  &S::concordanceViewMainResultHeaderFontColor,
                                  "ConcordanceViewMainResultHeaderFontName",
                                  "ConcordanceViewMainResultHeaderFontSize",
                                  "ConcordanceViewMainResultHeaderFontColor",
                                  TWriteWhen::AtExit,
                                  kInt};
const TFontSlot kQueryResultHeader{&S::concordanceViewQueryResultHeaderFontName,
                                   &S::concordanceViewQueryResultHeaderFontSize,
                                   &S::concordanceViewQueryResultHeaderFontColor,
                                   "ConcordanceViewQueryResultHeaderFontName",
                                   "ConcordanceViewQueryResultHeaderFontSize",
                                   "ConcordanceViewQueryResultHeaderFontColor",
                                   TWriteWhen::AtExit,
                                   kInt};
const TFontSlot kFrequencyWord{&S::frequencyViewWordFontName,
                               &S::frequencyViewWordFontSize,
                               &S::frequencyViewWordFontColor,
                               "FrequencyViewWordFontName",
                               "FrequencyViewWordFontSize",
                               "FrequencyViewWordFontColor",
                               kNow,
                               kName};
const TFontSlot kFrequencyCount{&S::frequencyViewCountFontName,
                                &S::frequencyViewCountFontSize,
                                &S::frequencyViewCountFontColor,
                                "FrequencyViewCountFontName",
                                "FrequencyViewCountFontSize",
                                "FrequencyViewCountFontColor",
                                kNow,
                                kName};
const TFontSlot kQueryPanel{
    &S::queryPanelFontName, &S::queryPanelFontSize, &S::queryPanelFontColor, "QueryPanelFontName",
    "QueryPanelFontSize",   "QueryPanelFontColor",  TWriteWhen::AtExit,      kName};
const TFontSlot kCollocationList{&S::collocationViewListViewFontName,
                                 &S::collocationViewListViewFontSize,
                                 &S::collocationViewListViewFontColor,
                                 "CollocationViewListViewFontName",
                                 "CollocationViewListViewFontSize",
                                 "CollocationViewListViewFontColor",
                                 TWriteWhen::AtExit,
                                 kName};
const TFontSlot kSheetView{&S::sheetViewFontName,
                           &S::sheetViewFontSize,
                           &S::sheetViewFontColor,
                           "SheetViewFontName",
                           "SheetViewFontSize",
                           "SheetViewFontColor",
                           kNow,
                           kName};
const TFontSlot kPictureView{&S::pictureViewFontName,
                             &S::pictureViewFontSize,
                             &S::pictureViewFontColor,
                             "PictureViewFontName",
                             "PictureViewFontSize",
                             "PictureViewFontColor",
                             kNow,
                             kName};
}  // namespace font_slots

void TSettingsPages::setString(std::string S::*field, const char* item, std::string value,
                               TWriteWhen when) {
    // The value is moved on, so the store's edit takes ownership of the string.
    m_store.setString(field, item, std::move(value), when);
}

void TSettingsPages::setInteger(std::int32_t S::*field, const char* item, std::int32_t value,
                                TWriteWhen when) {
    m_store.setInteger(field, item, value, when);
}

void TSettingsPages::setBoolean(bool S::*field, const char* item, bool value, TWriteWhen when) {
    m_store.setBoolean(field, item, value, when);
}

void TSettingsPages::setColor(const TColorSlot& slot, std::int32_t color) {
    // The slot decides both when the item reaches the file and whether its colour is written as a
    // name or an integer.
    m_store.setColor(slot.field, slot.item, color, slot.when, slot.form);
}

TFontChoice TSettingsPages::font(const TFontSlot& slot) const {
    const TSettings& s = settings();
    // Reads the three members through their member pointers from the store's current settings, so
    // the dialog starts from what is held in memory, not what is in the file.
    return {s.*slot.name, s.*slot.size, s.*slot.color};
}

void TSettingsPages::setFont(const TFontSlot& slot, const TFontChoice& font) {
    // One change call names all three items, so listeners are told about each of them once the
    // edit ends. If a write throws, the store still tells them about all three and then rethrows.
    // By then the three fields are already set in memory.
    m_store.change({slot.nameItem, slot.sizeItem, slot.colorItem},
                   [&](TSettings& s, const TRegManager& reg) {
                       s.*slot.name = font.name;
                       s.*slot.size = font.size;
                       s.*slot.color = font.color;
                       // AtExit leaves the file untouched here; the values reach it when all
                       // settings are written at exit.
                       if (slot.when != TWriteWhen::Now) return;
                       // The writes run in order, so a throw from the name write leaves size and
                       // colour unwritten until the exit.
                       reg.item(slot.nameItem).writeString(font.name);
                       reg.item(slot.sizeItem).writeInteger(font.size);
                       TRegFiler f = reg.item(slot.colorItem);
                       if (slot.colorForm == TColorForm::Name) {
                           f.writeColorName(font.color);
                       } else {
                           f.writeColorInteger(font.color);
                       }
                   });
}

// For position 30 the allowed lengths are 50 through 150; min is always 100 below max, as
// std::clamp needs.
TSettingsPages::TRange TSettingsPages::copyLengthRange(int position) {
    return {position + 20, position + 120};
}

void TSettingsPages::setCopyPosition(int position) {
    // Changes memory only, with no write to the file. Both items are announced because the length
    // may move with the position.
    m_store.change({"CopyPrimaryKeywordPosition", "CopyLength"},
                   [&](TSettings& s, const TRegManager&) {
                       s.copyPrimaryKeywordPosition = position;
                       const TRange r = copyLengthRange(position);
                       // The length is clamped to the range of the new position: with length 200
                       // and position 30 it becomes 150, with length 40 it becomes 50.
                       s.copyLength = std::clamp(s.copyLength, r.min, r.max);
                   });
}

std::vector<std::string> TSettingsPages::regexMenuNames(const fs::path& regHelpFolder) {
    std::vector<std::string> files;
    std::error_code ec;
    // Opening or stepping the iterator reports through ec, so a missing or unreadable folder
    // yields no files. An error partway keeps the names found so far.
    for (fs::directory_iterator it(regHelpFolder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // An entry whose type cannot be read counts as not regular and is skipped.
        if (it->is_regular_file(typeError) && hasRegExtension(it->path()))
            files.push_back(it->path().filename().string());
    }
    // Plain string order, so it is case-sensitive: "B.reg" sorts before "a.reg".
    std::sort(files.begin(), files.end());
    // The "(Not Assigned)" entry sits at index 0, which regexMenuIndex falls back to.
    std::vector<std::string> names = {kNotAssigned};
    names.insert(names.end(), files.begin(), files.end());
    return names;
}

std::size_t TSettingsPages::regexMenuIndex(const std::vector<std::string>& names,
                                           std::string_view stored) {
    // The search starts after index 0 and compares exactly, so stored "Menu.reg" does not find
    // "menu.reg" and shows index 0.
    for (std::size_t i = 1; i < names.size(); ++i)
        if (names[i] == stored) return i;
    return 0;
}

std::string TSettingsPages::fontLabel(std::string_view name, std::int32_t size) {
    // ("Courier", 10) gives "Courier 10 points".
    return std::string(name) + " " + std::to_string(size) + " points";
}

std::vector<TColorChoice> TSettingsPages::namedColors() {
    std::vector<TColorChoice> out;
    for (const TColorName& c : kColorNames)
        out.push_back({std::string(c.name).substr(2), c.value});
    return out;
}

int TSettingsPages::namedColorIndex(std::int32_t color) {
    // The first matching entry wins. A colour outside the list, such as one picked from a custom
    // palette, gives -1.
    for (std::size_t i = 0; i < kColorNames.size(); ++i)
        if (kColorNames[i].value == color) return static_cast<int>(i);
    return -1;
}

}  // namespace corvex
