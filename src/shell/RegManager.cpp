/*
 * Builds the item tables of corvex.ini and state.ini and hands out TRegFiler codecs for items
 * found by name without regard to ASCII case. Each table row maps an item name to a section, key,
 * default text, storage type and optional bounds; item() sets every field, same() reuses the key
 * as the name. The constructor indexes folded names to table positions, and TRegManager::item()
 * reports unknown names through m_report and opens the in-memory text when set, else the file. A
 * TReadSession keeps one indexed reading in m_reading that codecs handed out meanwhile use, and
 * only the session that made it clears it.
 */
#include "shell/RegManager.h"

#include "common/Prompter.h"
#include "shell/IniFile.h"
#include "shell/RegFiler.h"

namespace corvex {

namespace {

using T = TRegType;

// Builds a row with every field; bounds stay absent unless given.
TRegItem item(std::string name, std::string section, std::string key, std::string def,
              TRegType type, std::optional<TIntBounds> bounds = std::nullopt) {
    return {std::move(name), std::move(section), std::move(key), std::move(def), type, bounds};
}

// An item whose name is its key.
TRegItem same(std::string section, std::string key, std::string def, TRegType type,
              std::optional<TIntBounds> bounds = std::nullopt) {
    // The key is copied into name before it is moved into the row, since the moved-from key would
    // no longer hold the text.
    std::string name = key;
    return item(std::move(name), std::move(section), std::move(key), std::move(def), type, bounds);
}

// The int32 maximum: bounds with it as max only set a floor, so a stored DisplayRefreshInterval of
// 0 reads as 2.
constexpr std::int32_t kIntMax = 2147483647;

std::vector<TRegItem> corvexIniItems() {
    // Several views store the same key, such as FontName, in their own sections, so only the item
    // name tells those items apart.
    const std::string S = "Search", CV = "Concordance View", XV = "Context View",
                      FV = "Frequency View", QP = "Query Panel", LV = "Collocation View",
                      SV = "Sheet View", PV = "Picture View";
    // The item name is what find matches and may differ from the stored key: ExtentionsToExclude
    // is stored under ExtensionsToExclude and CopyPrimaryKeywordPosition under
    // CopyPrimaryKeyowordPosition, so changing either string changes which entry of existing files
    // is read. Int items without bounds take any int32 stored, and a Bool default of "False" is
    // not one of the true words, so it reads false.
    std::vector<TRegItem> v = {
        // Search
        same(S, "DefaultLanguage", "English", T::Str),
        item("ExtentionsToExclude", S, "ExtensionsToExclude",
             "exe;com;dll;sys;drv;vbx;ocx;bmp;gif;jpg;pcx;tif;pcd;ico;avi;mov;wav;hlp;lzh;zip",
             T::Str),
        same(S, "DefaultRegularExpressionMenuFileName", "", T::Str),
        same(S, "PrimaryKeywordHistory", "", T::List),
        same(S, "PrimaryKeywordExcludedStringHistory", "", T::List),
        same(S, "SecondaryKeywordHistory", "", T::List),
        same(S, "SecondaryKeywordExcludedStringHistory", "", T::List),
        same(S, "FileNameHistory", "", T::List),
        same(S, "DisplayRefreshInterval", "2", T::Int, TIntBounds{1, kIntMax, 2}),
        same(S, "MaxHitCount", "1000", T::Int, TIntBounds{1, 99999, 1000}),
        // The workers that scan corpus files side by side; 0: one per core.
        same(S, "SearchThreads", "0", T::Int, TIntBounds{0, 256, 0}),
        // The text encoding the search panel chooses for its searches: "" (the TextEncoding
        // setting), "Auto", "Shift_JIS", "Latin-1" or "UTF-8".
        same(S, "SearchTextEncoding", "", T::Str),
        same(S, "PlayWAVFile", "False", T::Bool),
        same(S, "WAVFile", "", T::Str),
        same(S, "SaveFilePanelSettings", "False", T::Bool),
        same(S, "IfCheckFiletoSearch", "False", T::Bool),
        same(S, "FiletoSearch", "", T::Str),
        item("IncludeSubfolders", S, "IncludeSubFolders", "False", T::Bool),
        same(S, "IfLimitHitCount", "False", T::Bool),
        same(S, "RandomizeCorpusScanOrder", "False", T::Bool),
        // Concordance View
        item("ConcordanceLineFontName", CV, "FontName", "Courier New", T::Str),
        item("ConcordanceLineFontSize", CV, "FontSize", "9", T::Int),
        item("ConcordanceLineColor", CV, "FontColor", "clBlack", T::ColorName),
        item("ConcordanceBackgroundColor", CV, "Color", "clWhite", T::ColorRgb),
        item("ConcordanceViewPrimaryKeywordColor", CV, "PrimaryKeywordColor", "clRed",
             T::ColorName),
        item("ConcordanceViewSecondaryKeywordColor", CV, "SecondaryKeywordColor", "clGreen",
             T::ColorName),
        same(CV, "ConcordanceViewPrimarySortKeyColor", "clBlue", T::ColorName),
        same(CV, "ConcordanceViewSecondarySortKeyColor", "clGreen", T::ColorName),
        same(CV, "ConcordanceViewTertiarySortKeyColor", "clBlack", T::ColorName),
        item("ConcordanceViewMarkColor", CV, "MarkColor", "clPurple", T::ColorName),
        item("ConcordanceViewMainResultHeaderFontName", CV, "MainResultHeaderFontName", "Verdana",
             T::Str),
        item("ConcordanceViewQueryResultHeaderFontName", CV, "QueryResultHeaderFontName", "Verdana",
             T::Str),
        item("ConcordanceViewMainResultHeaderFontSize", CV, "MainResultHeaderFontSize", "8",
             T::Int),
        item("ConcordanceViewQueryResultHeaderFontSize", CV, "QueryResultHeaderFontSize", "8",
             T::Int),
        item("ConcordanceViewMainResultHeaderFontColor", CV, "MainResultHeaderFontColor", "clBlack",
             T::ColorRgb),
        item("ConcordanceViewQueryResultHeaderFontColor", CV, "QueryResultHeaderFontColor",
             "clBlack", T::ColorRgb),
        item("ConcordanceViewMainResultHeaderColor", CV, "MainResultHeaderColor", "$00CDC6B4",
             T::ColorRgb),
        item("ConcordanceViewQueryResultHeaderColor", CV, "QueryResultHeaderColor", "$008ED2F0",
             T::ColorRgb),
        item("ConcordanceViewMainMarkVisible", CV, "MainMarkVisible", "False", T::Bool),
        item("ConcordanceViewQueryMarkVisible", CV, "QueryMarkVisible", "False", T::Bool),
        item("ConcordanceViewMainNoteVisible", CV, "MainNoteVisible", "False", T::Bool),
        item("ConcordanceViewQueryNoteVisible", CV, "QueryNoteVisible", "False", T::Bool),
        item("ConcordanceViewMainFileNameVisible", CV, "MainFileNameVisible", "True", T::Bool),
        item("ConcordanceViewQueryFileNameVisible", CV, "QueryFileNameVisible", "True", T::Bool),
        item("ConcordanceViewMainHeaderVisible", CV, "MainHeaderVisible", "True", T::Bool),
        item("ConcordanceViewQueryHeaderVisible", CV, "QueryHeaderVisible", "True", T::Bool),
        item("ConcordanceViewMainGridLineVisible", CV, "MainGridLineVisible", "False", T::Bool),
        item("ConcordanceViewQueryGridLineVisible", CV, "QueryGridLineVisible", "False", T::Bool),
        item("ConcordanceViewMainConcordancePosition", CV, "MainConcordancePosition", "40", T::Int),
        item("ConcordanceViewQueryConcordancePosition", CV, "QueryConcordancePosition", "40",
             T::Int),
        item("CopyPrimaryKeywordPosition", CV, "CopyPrimaryKeyowordPosition", "40", T::Int,
             TIntBounds{10, 100, 40}),
        same(CV, "CopyLength", "80", T::Int, TIntBounds{60, 220, 80}),
        same(CV, "ConfirmBeforeDeletingMainResult", "True", T::Bool),
        same(CV, "ConfirmBeforeDeletingQuery", "True", T::Bool),
        same(CV, "FileNameFont", "", T::Str),
        // Context View
        item("ContextViewFontName", XV, "FontName", "Arial", T::Str),
        item("ContextViewFontSize", XV, "FontSize", "9", T::Int),
        item("ContextViewFontColor", XV, "FontColor", "clBlack", T::ColorName),
        item("ContextViewScope", XV, "Scope", "500", T::Int),
        item("ContextViewLineSpace", XV, "LineSpace", "20", T::Int),
        item("ContextViewPrimaryKeywordColor", XV, "PrimaryKeywordColor", "clRed", T::ColorName),
        item("ContextViewBackgroundColor", XV, "BackgroundColor", "clWhite", T::ColorRgb),
        item("ContextViewToolBarPosition", XV, "ToolbarPosition", "Bottom", T::Str),
        // Frequency View
        item("FrequencyViewWordFontName", FV, "WordFontName", "Verdana", T::Str),
        item("FrequencyViewCountFontName", FV, "CountFontName", "Verdana", T::Str),
        item("FrequencyViewWordFontSize", FV, "WordFontSize", "8", T::Int),
        item("FrequencyViewCountFontSize", FV, "CountFontSize", "8", T::Int),
        item("FrequencyViewWordFontColor", FV, "WordFontColor", "clBlack", T::ColorName),
        item("FrequencyViewCountFontColor", FV, "CountFontColor", "clBlack", T::ColorName),
        item("FrequencyViewWordBackgroundColor", FV, "WordBackgroundColor", "clWhite", T::ColorRgb),
        item("FrequencyViewCountBackgroundColor", FV, "CountBackgroundColor", "clWhite",
             T::ColorRgb),
        item("FrequencyViewHighlightFontColor", FV, "HighlightFontColor", "clWhite", T::ColorName),
        item("FrequencyViewHighlightBackgroundColor", FV, "HighlightBackgroundColor", "clBlack",
             T::ColorRgb),
        item("FrequencyViewExcludedWordFontColor", FV, "ExcludedWordFontColor", "clBlack",
             T::ColorName),
        item("FrequencyViewExcludedWordBackgroundColor", FV, "ExcludedWordBackgroundColor",
             "clSilver", T::ColorRgb),
        item("FrequencyViewIncludedWordFontColor", FV, "IncludedWordFontColor", "clBlack",
             T::ColorName),
        item("FrequencyViewIncludedWordBackgroundColor", FV, "IncludedWordBackgroundColor",
             "clGray", T::ColorRgb),
        // Query Panel
        item("QueryPanelFontName", QP, "FontName", "Verdana", T::Str),
        item("QueryPanelFontSize", QP, "FontSize", "8", T::Int),
        item("QueryPanelFontColor", QP, "FontColor", "clBlue", T::ColorName),
        item("QueryPanelBackgroundColor", QP, "BackgroundColor", "clWhite", T::ColorRgb),
        // Collocation View
        item("CollocationViewListViewFontName", LV, "ListViewFontName", "Verdana", T::Str),
        item("CollocationViewListViewFontSize", LV, "ListViewFontSize", "8", T::Int),
        item("CollocationViewListViewFontColor", LV, "ListViewFontColor", "clBlack", T::ColorName),
        item("CollocationViewListViewBackgroundColor", LV, "ListViewBackgroundColor", "clWhite",
             T::ColorRgb),
        // Sheet View
        item("SheetViewFontName", SV, "FontName", "Verdana", T::Str),
        item("SheetViewFontSize", SV, "FontSize", "8", T::Int),
        item("SheetViewFontColor", SV, "FontColor", "clBlack", T::ColorName),
    };
    // Seven sheet font colours share type ColorName and default clBlack; each item name is
    // "SheetView" plus its key, e.g. SheetViewWordFontColor for key WordFontColor.
    for (const char* k :
         {"WordFontColor", "TotalFontColor", "TotalLeftFontColor", "TotalRightFontColor",
          "CollocatesLeftFontColor", "PrimaryKeywordFontColor", "CollocatesRightFontColor"})
        v.push_back(item(std::string("SheetView") + k, SV, k, "clBlack", T::ColorName));
    // The highlight font colour alone is ColorAny, so writeColor stores it as an integer though
    // its default is a name.
    v.push_back(
        item("SheetViewHighlightFontColor", SV, "HighlightFontColor", "clWhite", T::ColorAny));
    // The matching backgrounds are ColorRgb, written as integers, with default clWhite.
    for (const char* k : {"WordBackgroundColor", "TotalBackgroundColor", "TotalLeftBackgroundColor",
                          "TotalRightBackgroundColor", "CollocatesLeftBackgroundColor",
                          "PrimaryKeywordBackgroundColor", "CollocatesRightBackgroundColor"})
        v.push_back(item(std::string("SheetView") + k, SV, k, "clWhite", T::ColorRgb));
    // The highlight pair inverts the default colours: white text on a black background.
    v.push_back(item("SheetViewHighlightBackgroundColor", SV, "HighlightBackgroundColor", "clBlack",
                     T::ColorRgb));
    // Picture View
    v.push_back(item("PictureViewFontName", PV, "FontName", "Verdana", T::Str));
    v.push_back(item("PictureViewFontSize", PV, "FontSize", "8", T::Int));
    v.push_back(item("PictureViewFontColor", PV, "FontColor", "clBlack", T::ColorName));
    // Picture view colour items follow the sheet view pattern with the prefix "PictureView" and
    // six keys per group.
    for (const char* k : {"CollocatesLeftWordFontColor", "CollocatesLeftCountFontColor",
                          "PrimaryKeywordWordFontColor", "PrimaryKeywordCountFontColor",
                          "CollocatesRightWordFontColor", "CollocatesRightCountFontColor"})
        v.push_back(item(std::string("PictureView") + k, PV, k, "clBlack", T::ColorName));
    // ColorAny, like the sheet view's highlight font colour.
    v.push_back(
        item("PictureViewHighlightFontColor", PV, "HighlightFontColor", "clWhite", T::ColorAny));
    // Six background colours, ColorRgb with default clWhite.
    for (const char* k :
         {"CollocatesLeftWordBackgroundColor", "CollocatesLeftCountBackgroundColor",
          "PrimaryKeywordWordBackgroundColor", "PrimaryKeywordCountBackgroundColor",
          "CollocatesRightWordBackgroundColor", "CollocatesRightCountBackgroundColor"})
        v.push_back(item(std::string("PictureView") + k, PV, k, "clWhite", T::ColorRgb));
    v.push_back(item("PictureViewHighlightBackgroundColor", PV, "HighlightBackgroundColor",
                     "clBlack", T::ColorRgb));

    // Rows for panel layout, the recent list and other sections, appended after the view rows so
    // items() keeps this order. Splitter positions live in "Main Result" and "Query", the widths
    // in "Main Result" and "Query Result"; the widths are held at 21 or more, so 20 reads as 200.
    // The MRUList item is a List, so its paths sit under CVXFileName_ItemCount and
    // CVXFileName_Item<i>.
    const std::vector<TRegItem> rest = {
        // Panel layout
        item("MainResultHorizontalSplitterTop", "Main Result", "HorizontalSplitterTop", "0",
             T::Int),
        item("QueryHorizontalSplitterTop", "Query", "HorizontalSplitterTop", "0", T::Int),
        same("Main Result", "MainResultFrequencyViewWidth", "200", T::Int,
             TIntBounds{21, kIntMax, 200}),
        same("Query Result", "QueryResultFrequencyViewWidth", "200", T::Int,
             TIntBounds{21, kIntMax, 200}),
        same("Main Result", "MainResultConcordanceLineWidth", "400", T::Int),
        same("Query Result", "QueryResultConcordanceLineWidth", "400", T::Int),
        // Other sections
        item("MRUList", "MRUList", "CVXFileName", "", T::List),
        // Only the settings dialog holds the maximum within 5..10; a stored value is taken as is.
        same("MRUList", "MRUListMaximum", "5", T::Int),
        same("Others", "EditorName", "", T::Str),
        same("Others", "CVXFileFolder", "", T::Str),
        same("Others", "WorkFolder", "", T::Str),
        same("Others", "ShowSaveDialog", "True", T::Bool),
        // How bytes are read and shown: "Auto", "Shift_JIS", "Latin-1" or "UTF-8".
        same("Others", "TextEncoding", "Auto", T::Str),
        // Our own: Shift-JIS text is searched with Japanese words by character (a double-byte
        // character whole, a word character when it is a letter or digit) instead of the byte
        // rule of space-delimited text.
        same("Others", "JapaneseWordsByCharacter", "False", T::Bool),
        // The language of the windows' own texts: "ja" (as designed) or "en"; read before the
        // windows are built, so a change counts from the next start.
        item("InterfaceLanguage", "Interface", "Language", "ja", T::Str),
        same("Dictionaries", "QueryFrequencyInclusionDictionaryName", "", T::Str),
        same("Dictionaries", "QueryFrequencyExclusionDictionaryName", "", T::Str),
        same("Dictionaries", "UseQueryFrequencyInclusionDictionary", "False", T::Bool),
        same("Dictionaries", "UseQueryFrequencyExclusionDictionary", "False", T::Bool),
        same("Dictionaries", "SheetViewInclusionDictionaryName", "", T::Str),
        same("Dictionaries", "SheetViewExclusionDictionaryName", "", T::Str),
        same("Dictionaries", "UseSheetViewInclusionDictionary", "False", T::Bool),
        same("Dictionaries", "UseSheetViewExclusionDictionary", "False", T::Bool),
        same("Output Format", "SelectedFormat", "0", T::Int),
        same("Output Format", "DefaultFormat", "0", T::Int),
        same("Help", "ShowHint", "0", T::Bool),
        // Our own: whether the collocation sheet shows its association measure columns.
        same("Analysis", "CollocationShowMeasures", "False", T::Bool),
        item("ToolBarVisible", "ToolBar", "Visible", "True", T::Bool),
        same("Panel", "KeywordHintPanelVisible", "True", T::Bool),
        item("WindowLeft", "Window", "Left", "0", T::Int),
        item("WindowTop", "Window", "Top", "0", T::Int),
        item("WindowWidth", "Window", "Width", "832", T::Int),
        item("WindowHeight", "Window", "Height", "559", T::Int),
        item("WindowMaximized", "Window", "Maximized", "True", T::Bool),
    };
    // The concatenation keeps table order, which also decides which row wins if a name appears
    // twice.
    v.insert(v.end(), rest.begin(), rest.end());
    return v;
}

std::vector<TRegItem> stateIniItems() {
    const std::string CV = "ConcordanceView";
    // The state.ini rows: the focused line and the three sort keys, whose defaults are stored as
    // the texts shown.
    return {
        same(CV, "FocusedLine", "1", T::Int),
        same(CV, "PrimarySortKey", "ssOccurrenceOrder", T::Str),
        same(CV, "SecondarySortKey", "ssNone", T::Str),
        same(CV, "TertiarySortKey", "ssNone", T::Str),
    };
}

}  // namespace

namespace {

// Item names compare without regard to ASCII case; the index keys them folded.
std::string foldedName(std::string_view name) {
    // Only A..Z change, by adding 32; other bytes, including those above 127, stay as they are, so
    // "MAXHITCOUNT" and "maxhitcount" fold alike.
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

}  // namespace

// emplace leaves an existing entry untouched, which is what keeps the first index of a repeated
// name.
TRegManager::TRegManager(std::vector<TRegItem> items, std::filesystem::path path)
    : m_items(std::move(items)), m_path(std::move(path)) {
    // The first item of a name wins, as a search from the front would find it.
    for (std::size_t i = 0; i < m_items.size(); ++i)
        m_index.emplace(foldedName(m_items[i].name), i);
}

// The path may be empty here and set later with setPath.
TRegManager TRegManager::corvexIni(std::filesystem::path path) {
    return TRegManager(corvexIniItems(), std::move(path));
}

TRegManager TRegManager::stateIni(std::filesystem::path path) {
    return TRegManager(stateIniItems(), std::move(path));
}

void TRegManager::setPrompter(TPrompter* prompter) {
    // A null prompter clears the reporter, so unknown names are no longer reported.
    if (!prompter) {
        m_report = nullptr;
        return;
    }
    // The lambda holds the raw pointer, so the prompter must outlive every later call of m_report.
    m_report = [prompter](const std::string& text) {
        prompter->inform("corvex", text, TMsgKind::Error);
    };
}

// Folding both sides means a lookup for "maxhitcount" finds MaxHitCount.
const TRegItem* TRegManager::find(std::string_view name) const {
    // Names are ASCII; a name with a double-byte character never names an item.
    const auto it = m_index.find(foldedName(name));
    // The pointer is into m_items, so it stays valid while the manager lives.
    return it == m_index.end() ? nullptr : &m_items[it->second];
}

TRegFiler TRegManager::item(std::string_view name) const {
    const TRegItem* found = find(name);
    // An unknown name is reported yet still yields a codec over the same file, bound to no item.
    if (!found && m_report) m_report(invalidItemText(name));
    // The memory text, when set, wins over the path; each codec opens its own TIniFile.
    TIniFile ini = m_memory ? TIniFile(m_memory) : TIniFile(m_path);
    // m_reading is null outside a session; inside one the codec uses the session's reading, and
    // its writes keep that reading current.
    ini.useIndex(m_reading);
    // The codec keeps its own copy of the row, so it does not depend on this manager's storage.
    return found ? TRegFiler(std::move(ini), *found) : TRegFiler(std::move(ini), std::nullopt);
}

TRegManager::TReadSession::TReadSession(const TRegManager& manager) : m_manager(manager) {
    // A nested session finds m_reading set, leaves it and keeps m_started false, so only the
    // outermost session reads the file and clears the reading.
    if (m_manager.m_reading) return;
    const TIniFile ini =
        m_manager.m_memory ? TIniFile(m_manager.m_memory) : TIniFile(m_manager.m_path);
    // One indexed reading of the file is taken and its index kept; m_reading is mutable so a const
    // manager can hold it.
    m_manager.m_reading = ini.indexed().index();
    m_started = true;
}

TRegManager::TReadSession::~TReadSession() {
    // Only the session that took the reading clears it, so an inner session's end leaves the outer
    // one's reading in place.
    if (m_started) m_manager.m_reading.reset();
}

}  // namespace corvex
