/*
 * Binds each corvex.ini item name to a TSettings field through a table of member pointers, and
 * reads or writes that field through the TRegFiler of TRegManager. The variant type of the pointer
 * picks the call: strings, lists and booleans each have their own, and int32 fields use colour
 * calls or bounded-integer calls depending on the item's registered type. readAll reads in two
 * passes: first the start-up order from readAllItemNames, then every other item of the item table.
 * writeAll writes only the names from writeAllItemNames, which is a smaller, state-dependent list.
 * readInterfaceLanguage and readWindowPlacement skip the registry and read their sections directly
 * with TIniFile.
 */
#include "shell/Settings.h"

#include <map>
#include <set>
#include <variant>

#include "shell/IniFile.h"
#include "shell/RegFiler.h"

namespace corvex {

namespace {

using TField = std::variant<std::string TSettings::*, std::int32_t TSettings::*, bool TSettings::*,
                            std::vector<std::string> TSettings::*>;

// Item name -> field. Names compare exactly here: they come from the item table.
const std::map<std::string, TField>& fields() {
    // Built once on first call as a function-local static. readOne and writeOne look names up with
    // at(), so an item that the registry knows but that is missing here makes std::map::at throw
    // std::out_of_range.
    static const std::map<std::string, TField> m = {
        {"DefaultLanguage", &TSettings::defaultLanguage},
        {"ExtentionsToExclude", &TSettings::extentionsToExclude},
        {"DefaultRegularExpressionMenuFileName", &TSettings::defaultRegularExpressionMenuFileName},
        {"PrimaryKeywordHistory", &TSettings::primaryKeywordHistory},
        {"PrimaryKeywordExcludedStringHistory", &TSettings::primaryKeywordExcludedStringHistory},
        {"SecondaryKeywordHistory", &TSettings::secondaryKeywordHistory},
        {"SecondaryKeywordExcludedStringHistory",
         &TSettings::secondaryKeywordExcludedStringHistory},
        {"FileNameHistory", &TSettings::fileNameHistory},
        {"DisplayRefreshInterval", &TSettings::displayRefreshInterval},
        {"MaxHitCount", &TSettings::maxHitCount},
        {"SearchThreads", &TSettings::searchThreads},
        {"SearchTextEncoding", &TSettings::searchTextEncoding},
        {"PlayWAVFile", &TSettings::playWAVFile},
        {"WAVFile", &TSettings::wavFile},
        {"SaveFilePanelSettings", &TSettings::saveFilePanelSettings},
        {"IfCheckFiletoSearch", &TSettings::ifCheckFiletoSearch},
        {"FiletoSearch", &TSettings::filetoSearch},
        {"IncludeSubfolders", &TSettings::includeSubfolders},
        {"IfLimitHitCount", &TSettings::ifLimitHitCount},
        {"RandomizeCorpusScanOrder", &TSettings::randomizeCorpusScanOrder},
        {"ConcordanceLineFontName", &TSettings::concordanceLineFontName},
        {"ConcordanceLineFontSize", &TSettings::concordanceLineFontSize},
        {"ConcordanceLineColor", &TSettings::concordanceLineColor},
        {"ConcordanceBackgroundColor", &TSettings::concordanceBackgroundColor},
        {"ConcordanceViewPrimaryKeywordColor", &TSettings::concordanceViewPrimaryKeywordColor},
        {"ConcordanceViewSecondaryKeywordColor", &TSettings::concordanceViewSecondaryKeywordColor},
        {"ConcordanceViewPrimarySortKeyColor", &TSettings::concordanceViewPrimarySortKeyColor},
        {"ConcordanceViewSecondarySortKeyColor", &TSettings::concordanceViewSecondarySortKeyColor},
        {"ConcordanceViewTertiarySortKeyColor", &TSettings::concordanceViewTertiarySortKeyColor},
        {"ConcordanceViewMarkColor", &TSettings::concordanceViewMarkColor},
        {"ConcordanceViewMainResultHeaderFontName",
         &TSettings::concordanceViewMainResultHeaderFontName},
        {"ConcordanceViewQueryResultHeaderFontName",
         &TSettings::concordanceViewQueryResultHeaderFontName},
        {"ConcordanceViewMainResultHeaderFontSize",
         &TSettings::concordanceViewMainResultHeaderFontSize},
        {"ConcordanceViewQueryResultHeaderFontSize",
         &TSettings::concordanceViewQueryResultHeaderFontSize},
        {"ConcordanceViewMainResultHeaderFontColor",
         &TSettings::concordanceViewMainResultHeaderFontColor},
        {"ConcordanceViewQueryResultHeaderFontColor",
         &TSettings::concordanceViewQueryResultHeaderFontColor},
        {"ConcordanceViewMainResultHeaderColor", &TSettings::concordanceViewMainResultHeaderColor},
        {"ConcordanceViewQueryResultHeaderColor",
         &TSettings::concordanceViewQueryResultHeaderColor},
        {"ConcordanceViewMainMarkVisible", &TSettings::concordanceViewMainMarkVisible},
        {"ConcordanceViewQueryMarkVisible", &TSettings::concordanceViewQueryMarkVisible},
        {"ConcordanceViewMainNoteVisible", &TSettings::concordanceViewMainNoteVisible},
        {"ConcordanceViewQueryNoteVisible", &TSettings::concordanceViewQueryNoteVisible},
        {"ConcordanceViewMainFileNameVisible", &TSettings::concordanceViewMainFileNameVisible},
        {"ConcordanceViewQueryFileNameVisible", &TSettings::concordanceViewQueryFileNameVisible},
        {"ConcordanceViewMainHeaderVisible", &TSettings::concordanceViewMainHeaderVisible},
        {"ConcordanceViewQueryHeaderVisible", &TSettings::concordanceViewQueryHeaderVisible},
        {"ConcordanceViewMainGridLineVisible", &TSettings::concordanceViewMainGridLineVisible},
        {"ConcordanceViewQueryGridLineVisible", &TSettings::concordanceViewQueryGridLineVisible},
        {"ConcordanceViewMainConcordancePosition",
         &TSettings::concordanceViewMainConcordancePosition},
        {"ConcordanceViewQueryConcordancePosition",
         &TSettings::concordanceViewQueryConcordancePosition},
        {"CopyPrimaryKeywordPosition", &TSettings::copyPrimaryKeywordPosition},
        {"CopyLength", &TSettings::copyLength},
        {"ConfirmBeforeDeletingMainResult", &TSettings::confirmBeforeDeletingMainResult},
        {"ConfirmBeforeDeletingQuery", &TSettings::confirmBeforeDeletingQuery},
        {"FileNameFont", &TSettings::fileNameFont},
        {"ContextViewFontName", &TSettings::contextViewFontName},
        {"ContextViewFontSize", &TSettings::contextViewFontSize},
        {"ContextViewFontColor", &TSettings::contextViewFontColor},
        {"ContextViewScope", &TSettings::contextViewScope},
        {"ContextViewLineSpace", &TSettings::contextViewLineSpace},
        {"ContextViewPrimaryKeywordColor", &TSettings::contextViewPrimaryKeywordColor},
        {"ContextViewBackgroundColor", &TSettings::contextViewBackgroundColor},
        {"ContextViewToolBarPosition", &TSettings::contextViewToolBarPosition},
        {"FrequencyViewWordFontName", &TSettings::frequencyViewWordFontName},
        {"FrequencyViewCountFontName", &TSettings::frequencyViewCountFontName},
        {"FrequencyViewWordFontSize", &TSettings::frequencyViewWordFontSize},
        {"FrequencyViewCountFontSize", &TSettings::frequencyViewCountFontSize},
        {"FrequencyViewWordFontColor", &TSettings::frequencyViewWordFontColor},
        {"FrequencyViewCountFontColor", &TSettings::frequencyViewCountFontColor},
        {"FrequencyViewWordBackgroundColor", &TSettings::frequencyViewWordBackgroundColor},
        {"FrequencyViewCountBackgroundColor", &TSettings::frequencyViewCountBackgroundColor},
        {"FrequencyViewHighlightFontColor", &TSettings::frequencyViewHighlightFontColor},
        {"FrequencyViewHighlightBackgroundColor",
         &TSettings::frequencyViewHighlightBackgroundColor},
        {"FrequencyViewExcludedWordFontColor", &TSettings::frequencyViewExcludedWordFontColor},
        {"FrequencyViewExcludedWordBackgroundColor",
         &TSettings::frequencyViewExcludedWordBackgroundColor},
        {"FrequencyViewIncludedWordFontColor", &TSettings::frequencyViewIncludedWordFontColor},
        {"FrequencyViewIncludedWordBackgroundColor",
         &TSettings::frequencyViewIncludedWordBackgroundColor},
        {"QueryPanelFontName", &TSettings::queryPanelFontName},
        {"QueryPanelFontSize", &TSettings::queryPanelFontSize},
        {"QueryPanelFontColor", &TSettings::queryPanelFontColor},
        {"QueryPanelBackgroundColor", &TSettings::queryPanelBackgroundColor},
        {"CollocationViewListViewFontName", &TSettings::collocationViewListViewFontName},
        {"CollocationViewListViewFontSize", &TSettings::collocationViewListViewFontSize},
        {"CollocationViewListViewFontColor", &TSettings::collocationViewListViewFontColor},
        {"CollocationViewListViewBackgroundColor",
         &TSettings::collocationViewListViewBackgroundColor},
        {"SheetViewFontName", &TSettings::sheetViewFontName},
        {"SheetViewFontSize", &TSettings::sheetViewFontSize},
        {"SheetViewFontColor", &TSettings::sheetViewFontColor},
        {"SheetViewWordFontColor", &TSettings::sheetViewWordFontColor},
        {"SheetViewTotalFontColor", &TSettings::sheetViewTotalFontColor},
        {"SheetViewTotalLeftFontColor", &TSettings::sheetViewTotalLeftFontColor},
        {"SheetViewTotalRightFontColor", &TSettings::sheetViewTotalRightFontColor},
        {"SheetViewCollocatesLeftFontColor", &TSettings::sheetViewCollocatesLeftFontColor},
        {"SheetViewPrimaryKeywordFontColor", &TSettings::sheetViewPrimaryKeywordFontColor},
        {"SheetViewCollocatesRightFontColor", &TSettings::sheetViewCollocatesRightFontColor},
        {"SheetViewHighlightFontColor", &TSettings::sheetViewHighlightFontColor},
        {"SheetViewWordBackgroundColor", &TSettings::sheetViewWordBackgroundColor},
        {"SheetViewTotalBackgroundColor", &TSettings::sheetViewTotalBackgroundColor},
        {"SheetViewTotalLeftBackgroundColor", &TSettings::sheetViewTotalLeftBackgroundColor},
        {"SheetViewTotalRightBackgroundColor", &TSettings::sheetViewTotalRightBackgroundColor},
        {"SheetViewCollocatesLeftBackgroundColor",
         &TSettings::sheetViewCollocatesLeftBackgroundColor},
        {"SheetViewPrimaryKeywordBackgroundColor",
         &TSettings::sheetViewPrimaryKeywordBackgroundColor},
        {"SheetViewCollocatesRightBackgroundColor",
         &TSettings::sheetViewCollocatesRightBackgroundColor},
        {"SheetViewHighlightBackgroundColor", &TSettings::sheetViewHighlightBackgroundColor},
        {"PictureViewFontName", &TSettings::pictureViewFontName},
        {"PictureViewFontSize", &TSettings::pictureViewFontSize},
        {"PictureViewFontColor", &TSettings::pictureViewFontColor},
        {"PictureViewCollocatesLeftWordFontColor",
         &TSettings::pictureViewCollocatesLeftWordFontColor},
        {"PictureViewCollocatesLeftCountFontColor",
         &TSettings::pictureViewCollocatesLeftCountFontColor},
        {"PictureViewPrimaryKeywordWordFontColor",
         &TSettings::pictureViewPrimaryKeywordWordFontColor},
        {"PictureViewPrimaryKeywordCountFontColor",
         &TSettings::pictureViewPrimaryKeywordCountFontColor},
        {"PictureViewCollocatesRightWordFontColor",
         &TSettings::pictureViewCollocatesRightWordFontColor},
        {"PictureViewCollocatesRightCountFontColor",
         &TSettings::pictureViewCollocatesRightCountFontColor},
        {"PictureViewHighlightFontColor", &TSettings::pictureViewHighlightFontColor},
        {"PictureViewCollocatesLeftWordBackgroundColor",
         &TSettings::pictureViewCollocatesLeftWordBackgroundColor},
        {"PictureViewCollocatesLeftCountBackgroundColor",
         &TSettings::pictureViewCollocatesLeftCountBackgroundColor},
        {"PictureViewPrimaryKeywordWordBackgroundColor",
         &TSettings::pictureViewPrimaryKeywordWordBackgroundColor},
        {"PictureViewPrimaryKeywordCountBackgroundColor",
         &TSettings::pictureViewPrimaryKeywordCountBackgroundColor},
        {"PictureViewCollocatesRightWordBackgroundColor",
         &TSettings::pictureViewCollocatesRightWordBackgroundColor},
        {"PictureViewCollocatesRightCountBackgroundColor",
         &TSettings::pictureViewCollocatesRightCountBackgroundColor},
        {"PictureViewHighlightBackgroundColor", &TSettings::pictureViewHighlightBackgroundColor},
        {"MainResultHorizontalSplitterTop", &TSettings::mainResultHorizontalSplitterTop},
        {"QueryHorizontalSplitterTop", &TSettings::queryHorizontalSplitterTop},
        {"MainResultFrequencyViewWidth", &TSettings::mainResultFrequencyViewWidth},
        {"QueryResultFrequencyViewWidth", &TSettings::queryResultFrequencyViewWidth},
        {"MainResultConcordanceLineWidth", &TSettings::mainResultConcordanceLineWidth},
        {"QueryResultConcordanceLineWidth", &TSettings::queryResultConcordanceLineWidth},
        {"MRUList", &TSettings::mruList},
        {"MRUListMaximum", &TSettings::mruListMaximum},
        {"EditorName", &TSettings::editorName},
        {"CVXFileFolder", &TSettings::cvxFileFolder},
        {"WorkFolder", &TSettings::workFolder},
        {"ShowSaveDialog", &TSettings::showSaveDialog},
        {"TextEncoding", &TSettings::textEncoding},
        {"JapaneseWordsByCharacter", &TSettings::japaneseWordsByCharacter},
        {"InterfaceLanguage", &TSettings::interfaceLanguage},
        {"QueryFrequencyInclusionDictionaryName",
         &TSettings::queryFrequencyInclusionDictionaryName},
        {"QueryFrequencyExclusionDictionaryName",
         &TSettings::queryFrequencyExclusionDictionaryName},
        {"UseQueryFrequencyInclusionDictionary", &TSettings::useQueryFrequencyInclusionDictionary},
        {"UseQueryFrequencyExclusionDictionary", &TSettings::useQueryFrequencyExclusionDictionary},
        {"SheetViewInclusionDictionaryName", &TSettings::sheetViewInclusionDictionaryName},
        {"SheetViewExclusionDictionaryName", &TSettings::sheetViewExclusionDictionaryName},
        {"UseSheetViewInclusionDictionary", &TSettings::useSheetViewInclusionDictionary},
        {"UseSheetViewExclusionDictionary", &TSettings::useSheetViewExclusionDictionary},
        {"SelectedFormat", &TSettings::selectedFormat},
        {"DefaultFormat", &TSettings::defaultFormat},
        {"ShowHint", &TSettings::showHint},
        {"CollocationShowMeasures", &TSettings::collocationShowMeasures},
        {"ToolBarVisible", &TSettings::toolBarVisible},
        {"KeywordHintPanelVisible", &TSettings::keywordHintPanelVisible},
        {"WindowLeft", &TSettings::windowLeft},
        {"WindowTop", &TSettings::windowTop},
        {"WindowWidth", &TSettings::windowWidth},
        {"WindowHeight", &TSettings::windowHeight},
        {"WindowMaximized", &TSettings::windowMaximized},
    };
    return m;
}

const std::vector<TRegItem>& allItems() {
    // The registry's item list is captured once on first use; every later call of sectionNames and
    // the second pass of readAll see that same list.
    static const std::vector<TRegItem> items = TRegManager::corvexIni().items();
    return items;
}

// The item names of one section, in table order.
std::vector<std::string> sectionNames(const std::string& section) {
    // A linear scan that keeps table order; a section name that matches nothing gives an empty
    // list.
    std::vector<std::string> out;
    for (const TRegItem& i : allItems())
        if (i.section == section) out.push_back(i.name);
    return out;
}

void append(std::vector<std::string>& to, const std::vector<std::string>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

// The five items that saveFilePanelSettings governs; readAll skips them and writeAllItemNames
// leaves them out while it is false.
bool isFilePanelItem(const std::string& name) {
    return name == "IfCheckFiletoSearch" || name == "FiletoSearch" || name == "IncludeSubfolders" ||
           name == "IfLimitHitCount" || name == "RandomizeCorpusScanOrder";
}

// The three colour item types; int32 fields of these types go through the colour read and write
// calls, and all other int32 fields go through the integer calls.
bool isColor(TRegType t) {
    return t == TRegType::ColorName || t == TRegType::ColorRgb || t == TRegType::ColorAny;
}

void readOne(TSettings& s, const TRegManager& reg, const std::string& name) {
    const TRegFiler f = reg.item(name);
    const TRegItem* item = f.item();
    // A name that the registry does not know leaves the field at its current value instead of
    // failing.
    if (!item) return;
    std::visit(
        [&](auto member) {
            using V = std::decay_t<decltype(s.*member)>;
            if constexpr (std::is_same_v<V, std::string>) {
                s.*member = f.readString();
            } else if constexpr (std::is_same_v<V, std::int32_t>) {
                // The item's type decides the call: a colour item is read as a colour, and any
                // other int32 is read through readBoundedInteger, the read that the header calls
                // applying bounds.
                s.*member = isColor(item->type) ? f.readColor() : f.readBoundedInteger();
            } else if constexpr (std::is_same_v<V, bool>) {
                s.*member = f.readBoolean();
            } else {
                // The variant has four alternatives, so this branch is reached only for
                // std::vector<std::string> fields.
                s.*member = f.readList();
            }
        },
        fields().at(name));
}

void writeOne(const TSettings& s, const TRegManager& reg, const std::string& name) {
    // Not const, unlike in readOne, because the write calls are made on it.
    TRegFiler f = reg.item(name);
    const TRegItem* item = f.item();
    if (!item) return;
    std::visit(
        [&](auto member) {
            using V = std::decay_t<decltype(s.*member)>;
            if constexpr (std::is_same_v<V, std::string>) {
                f.writeString(s.*member);
            } else if constexpr (std::is_same_v<V, std::int32_t>) {
                // The same colour test as in readOne, so each integer is written in the form it
                // will later be read back in.
                if (isColor(item->type)) {
                    f.writeColor(s.*member);
                } else {
                    f.writeInteger(s.*member);
                }
            } else if constexpr (std::is_same_v<V, bool>) {
                f.writeBoolean(s.*member);
            } else {
                f.writeList(s.*member);
            }
        },
        fields().at(name));
}

}  // namespace

std::vector<std::string> TSettings::readAllItemNames() const {
    std::vector<std::string> n = {"ToolBarVisible", "KeywordHintPanelVisible", "ShowHint",
                                  "MRUListMaximum", "MRUList"};
    // The Search section is taken from the item table in table order; the file-panel items join
    // the list only when this object's saveFilePanelSettings is set.
    for (const std::string& name : sectionNames("Search"))
        if (!isFilePanelItem(name) || saveFilePanelSettings) n.push_back(name);
    append(n, {"MainResultHorizontalSplitterTop", "QueryHorizontalSplitterTop",
               "MainResultFrequencyViewWidth", "QueryResultFrequencyViewWidth",
               "MainResultConcordanceLineWidth", "QueryResultConcordanceLineWidth"});
    // Whole sections are appended in table order, so an item added to one of these sections is
    // read at start-up without changing this list.
    for (const char* section : {"Concordance View", "Context View", "Frequency View", "Query Panel",
                                "Collocation View", "Sheet View", "Picture View"})
        append(n, sectionNames(section));
    append(n, {"EditorName", "CVXFileFolder"});
    return n;
}

std::vector<std::string> TSettings::writeAllItemNames(TWindowState state) const {
    std::vector<std::string> n = {"ToolBarVisible", "KeywordHintPanelVisible", "MRUListMaximum",
                                  "MRUList"};
    // Maximized writes only the flag and keeps the stored position; Normal writes the flag and the
    // four coordinates; Minimized writes none of the five.
    if (state == TWindowState::Maximized) {
        n.push_back("WindowMaximized");
    } else if (state == TWindowState::Normal) {
        append(n, {"WindowMaximized", "WindowTop", "WindowLeft", "WindowWidth", "WindowHeight"});
    }
    // The Search items are listed by name rather than taken from the section, so any Search item
    // not named here, or among the five below, is not written at exit.
    append(n,
           {"DefaultLanguage", "ExtentionsToExclude", "DefaultRegularExpressionMenuFileName",
            "PrimaryKeywordHistory", "PrimaryKeywordExcludedStringHistory",
            "SecondaryKeywordHistory", "SecondaryKeywordExcludedStringHistory", "FileNameHistory",
            "DisplayRefreshInterval", "MaxHitCount", "SearchThreads", "SearchTextEncoding"});
    if (saveFilePanelSettings)
        append(n, {"IfCheckFiletoSearch", "FiletoSearch", "IncludeSubfolders", "IfLimitHitCount",
                   "RandomizeCorpusScanOrder"});
    // The two frequency-view widths are read at start-up but are not in this write list.
    append(n, {"MainResultHorizontalSplitterTop", "QueryHorizontalSplitterTop",
               "MainResultConcordanceLineWidth", "QueryResultConcordanceLineWidth"});
    // The keys the panels own and write at exit; the read-only file-name font and the tool-bar
    // position (written by the dialog) are not among them.
    for (const std::string& name : sectionNames("Concordance View"))
        if (name != "FileNameFont") n.push_back(name);
    for (const std::string& name : sectionNames("Context View"))
        if (name != "ContextViewToolBarPosition") n.push_back(name);
    // Sheet View and Picture View are not written here, although start-up reads both sections.
    for (const char* section : {"Frequency View", "Query Panel", "Collocation View"})
        append(n, sectionNames(section));
    // EditorName is read at start-up, but only CVXFileFolder is written here.
    n.push_back("CVXFileFolder");
    return n;
}

void TSettings::readAll(const TRegManager& reg) {
    // The read session lives until readAll returns, so it covers both passes and the write-back of
    // the language.
    const TRegManager::TReadSession session(reg);
    // A copy with the flag set yields the full list including all five file-panel items; the
    // choice to skip them is made per item in the loop.
    TSettings full;
    full.saveFilePanelSettings = true;
    std::set<std::string> done;
    for (const std::string& name : full.readAllItemNames()) {
        // SaveFilePanelSettings comes before the five items it governs.
        if (isFilePanelItem(name) && !saveFilePanelSettings) continue;
        readOne(*this, reg, name);
        // Names read in this pass are recorded so that the pass over the whole table below does
        // not read them again.
        done.insert(name);
    }
    // A missing or empty language becomes "English" and is then written back, so the file holds a
    // value from then on.
    if (defaultLanguage.empty()) defaultLanguage = "English";
    try {
        reg.item("DefaultLanguage").writeString(defaultLanguage);
    } catch (const EIniFile&) {
        // A settings file that cannot be written still lets the program start.
    }
    if (defaultRegularExpressionMenuFileName.empty())
        defaultRegularExpressionMenuFileName = "(Not Assigned)";

    // The items read where the program uses them.
    for (const TRegItem& item : allItems()) {
        if (done.count(item.name) || isFilePanelItem(item.name)) continue;
        readOne(*this, reg, item.name);
    }
}

void TSettings::writeAll(const TRegManager& reg, TWindowState state) const {
    // "Maximized" tells the window's state at exit, whatever the field held at start.
    TSettings values = *this;
    // Example: closing while maximized writes 1, closing in Normal writes 0, and a Minimized close
    // writes no flag at all because the list leaves it out.
    values.windowMaximized = state == TWindowState::Maximized;
    for (const std::string& name : writeAllItemNames(state))
        writeOne(values, reg, name);
}

TInterfaceLanguage readInterfaceLanguage(const std::filesystem::path& iniPath) {
    // Only a stored value that interfaceLanguageFromName maps to English gives English; a missing
    // key, an empty value or an unknown name all give the designed texts.
    const auto text = TIniFile(iniPath).read("Interface", "Language");
    return text && interfaceLanguageFromName(*text) == TInterfaceLanguage::English
               ? TInterfaceLanguage::English
               : TInterfaceLanguage::Designed;
}

TWindowPlacement readWindowPlacement(const std::filesystem::path& iniPath) {
    const TIniFile ini(iniPath);
    TWindowPlacement w;
    auto integer = [&](const char* key, std::int32_t def) {
        const auto text = ini.read("Window", key);
        // A missing key or text that strToInt32 rejects both fall back to the default, so "abc"
        // for Left gives -1.
        return text ? strToInt32(*text).value_or(def) : def;
    };
    w.left = integer("Left", -1);
    w.top = integer("Top", -1);
    w.width = integer("Width", -1);
    w.height = integer("Height", -1);
    // Any non-zero integer counts as maximized: "2" gives true, while "0", a missing key and
    // unreadable text give false.
    w.maximized = integer("Maximized", 0) != 0;
    return w;
}

}  // namespace corvex
