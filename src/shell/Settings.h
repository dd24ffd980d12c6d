#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/InterfaceLanguage.h"
#include "shell/RegManager.h"

namespace corvex {

// State of the main window when the settings are written.
enum class TWindowState { Normal, Maximized, Minimized };

// Every setting of corvex.ini as plain values. Colours are 0x00BBGGRR integers. Fields are
// named after their items (ExtentionsToExclude -> extentionsToExclude).
struct TSettings {
    // Search
    std::string defaultLanguage = "English";
    std::string extentionsToExclude =
        "exe;com;dll;sys;drv;vbx;ocx;bmp;gif;jpg;pcx;tif;pcd;ico;avi;mov;wav;hlp;lzh;zip";
    std::string defaultRegularExpressionMenuFileName = "(Not Assigned)";
    std::vector<std::string> primaryKeywordHistory;
    std::vector<std::string> primaryKeywordExcludedStringHistory;
    std::vector<std::string> secondaryKeywordHistory;
    std::vector<std::string> secondaryKeywordExcludedStringHistory;
    std::vector<std::string> fileNameHistory;
    std::int32_t displayRefreshInterval = 2;
    std::int32_t searchThreads = 0;  // 0: one scanning worker per core
    // The search panel's encoding for its searches; "" follows textEncoding.
    std::string searchTextEncoding;
    std::int32_t maxHitCount = 1000;
    bool playWAVFile = false;
    std::string wavFile;
    bool saveFilePanelSettings = false;
    bool ifCheckFiletoSearch = false;
    std::string filetoSearch;
    bool includeSubfolders = false;
    bool ifLimitHitCount = false;
    bool randomizeCorpusScanOrder = false;

    // Concordance View
    std::string concordanceLineFontName = "Courier New";
    std::int32_t concordanceLineFontSize = 9;
    std::int32_t concordanceLineColor = 0;
    std::int32_t concordanceBackgroundColor = 16777215;
    std::int32_t concordanceViewPrimaryKeywordColor = 255;
    std::int32_t concordanceViewSecondaryKeywordColor = 32768;
    std::int32_t concordanceViewPrimarySortKeyColor = 16711680;
    std::int32_t concordanceViewSecondarySortKeyColor = 32768;
    std::int32_t concordanceViewTertiarySortKeyColor = 0;
    std::int32_t concordanceViewMarkColor = 8388736;
    std::string concordanceViewMainResultHeaderFontName = "Verdana";
    std::string concordanceViewQueryResultHeaderFontName = "Verdana";
    std::int32_t concordanceViewMainResultHeaderFontSize = 8;
    std::int32_t concordanceViewQueryResultHeaderFontSize = 8;
    std::int32_t concordanceViewMainResultHeaderFontColor = 0;
    std::int32_t concordanceViewQueryResultHeaderFontColor = 0;
    std::int32_t concordanceViewMainResultHeaderColor = 0x00CDC6B4;
    std::int32_t concordanceViewQueryResultHeaderColor = 0x008ED2F0;
    bool concordanceViewMainMarkVisible = false;
    bool concordanceViewQueryMarkVisible = false;
    bool concordanceViewMainNoteVisible = false;
    bool concordanceViewQueryNoteVisible = false;
    bool concordanceViewMainFileNameVisible = true;
    bool concordanceViewQueryFileNameVisible = true;
    bool concordanceViewMainHeaderVisible = true;
    bool concordanceViewQueryHeaderVisible = true;
    bool concordanceViewMainGridLineVisible = false;
    bool concordanceViewQueryGridLineVisible = false;
    std::int32_t concordanceViewMainConcordancePosition = 40;
    std::int32_t concordanceViewQueryConcordancePosition = 40;
    std::int32_t copyPrimaryKeywordPosition = 40;
    std::int32_t copyLength = 80;
    bool confirmBeforeDeletingMainResult = true;
    bool confirmBeforeDeletingQuery = true;
    std::string fileNameFont;

    // Context View
    std::string contextViewFontName = "Arial";
    std::int32_t contextViewFontSize = 9;
    std::int32_t contextViewFontColor = 0;
    std::int32_t contextViewScope = 500;
    std::int32_t contextViewLineSpace = 20;
    std::int32_t contextViewPrimaryKeywordColor = 255;
    std::int32_t contextViewBackgroundColor = 16777215;
    std::string contextViewToolBarPosition = "Bottom";

    // Frequency View
    std::string frequencyViewWordFontName = "Verdana";
    std::string frequencyViewCountFontName = "Verdana";
    std::int32_t frequencyViewWordFontSize = 8;
    std::int32_t frequencyViewCountFontSize = 8;
    std::int32_t frequencyViewWordFontColor = 0;
    std::int32_t frequencyViewCountFontColor = 0;
    std::int32_t frequencyViewWordBackgroundColor = 16777215;
    std::int32_t frequencyViewCountBackgroundColor = 16777215;
    std::int32_t frequencyViewHighlightFontColor = 16777215;
    std::int32_t frequencyViewHighlightBackgroundColor = 0;
    std::int32_t frequencyViewExcludedWordFontColor = 0;
    std::int32_t frequencyViewExcludedWordBackgroundColor = 12632256;
    std::int32_t frequencyViewIncludedWordFontColor = 0;
    std::int32_t frequencyViewIncludedWordBackgroundColor = 8421504;

    // Query Panel
    std::string queryPanelFontName = "Verdana";
    std::int32_t queryPanelFontSize = 8;
    std::int32_t queryPanelFontColor = 16711680;
    std::int32_t queryPanelBackgroundColor = 16777215;

    // Collocation View
    std::string collocationViewListViewFontName = "Verdana";
    std::int32_t collocationViewListViewFontSize = 8;
    std::int32_t collocationViewListViewFontColor = 0;
    std::int32_t collocationViewListViewBackgroundColor = 16777215;

    // Sheet View
    std::string sheetViewFontName = "Verdana";
    std::int32_t sheetViewFontSize = 8;
    std::int32_t sheetViewFontColor = 0;
    std::int32_t sheetViewWordFontColor = 0;
    std::int32_t sheetViewTotalFontColor = 0;
    std::int32_t sheetViewTotalLeftFontColor = 0;
    std::int32_t sheetViewTotalRightFontColor = 0;
    std::int32_t sheetViewCollocatesLeftFontColor = 0;
    std::int32_t sheetViewPrimaryKeywordFontColor = 0;
    std::int32_t sheetViewCollocatesRightFontColor = 0;
    std::int32_t sheetViewHighlightFontColor = 16777215;
    std::int32_t sheetViewWordBackgroundColor = 16777215;
    std::int32_t sheetViewTotalBackgroundColor = 16777215;
    std::int32_t sheetViewTotalLeftBackgroundColor = 16777215;
    std::int32_t sheetViewTotalRightBackgroundColor = 16777215;
    std::int32_t sheetViewCollocatesLeftBackgroundColor = 16777215;
    std::int32_t sheetViewPrimaryKeywordBackgroundColor = 16777215;
    std::int32_t sheetViewCollocatesRightBackgroundColor = 16777215;
    std::int32_t sheetViewHighlightBackgroundColor = 0;

    // Picture View
    std::string pictureViewFontName = "Verdana";
    std::int32_t pictureViewFontSize = 8;
    std::int32_t pictureViewFontColor = 0;
    std::int32_t pictureViewCollocatesLeftWordFontColor = 0;
    std::int32_t pictureViewCollocatesLeftCountFontColor = 0;
    std::int32_t pictureViewPrimaryKeywordWordFontColor = 0;
    std::int32_t pictureViewPrimaryKeywordCountFontColor = 0;
    std::int32_t pictureViewCollocatesRightWordFontColor = 0;
    std::int32_t pictureViewCollocatesRightCountFontColor = 0;
    std::int32_t pictureViewHighlightFontColor = 16777215;
    std::int32_t pictureViewCollocatesLeftWordBackgroundColor = 16777215;
    std::int32_t pictureViewCollocatesLeftCountBackgroundColor = 16777215;
    std::int32_t pictureViewPrimaryKeywordWordBackgroundColor = 16777215;
    std::int32_t pictureViewPrimaryKeywordCountBackgroundColor = 16777215;
    std::int32_t pictureViewCollocatesRightWordBackgroundColor = 16777215;
    std::int32_t pictureViewCollocatesRightCountBackgroundColor = 16777215;
    std::int32_t pictureViewHighlightBackgroundColor = 0;

    // Panel layout. The splitter values are written as the panels give them (the main result
    // panel gives its height plus 1).
    std::int32_t mainResultHorizontalSplitterTop = 0;
    std::int32_t queryHorizontalSplitterTop = 0;
    std::int32_t mainResultFrequencyViewWidth = 200;
    std::int32_t queryResultFrequencyViewWidth = 200;
    std::int32_t mainResultConcordanceLineWidth = 400;
    std::int32_t queryResultConcordanceLineWidth = 400;

    // Other sections
    std::vector<std::string> mruList;  // oldest first, as stored
    std::int32_t mruListMaximum = 5;
    std::string editorName;
    std::string cvxFileFolder;
    std::string workFolder;
    bool showSaveDialog = true;
    std::string textEncoding = "Auto";     // "Auto", "Shift_JIS", "Latin-1" or "UTF-8"
    bool japaneseWordsByCharacter = false;  // Shift-JIS searches: Japanese words by character
    std::string interfaceLanguage = "ja";  // "ja" (the designed texts) or "en"
    std::string queryFrequencyInclusionDictionaryName;
    std::string queryFrequencyExclusionDictionaryName;
    bool useQueryFrequencyInclusionDictionary = false;
    bool useQueryFrequencyExclusionDictionary = false;
    std::string sheetViewInclusionDictionaryName;
    std::string sheetViewExclusionDictionaryName;
    bool useSheetViewInclusionDictionary = false;
    bool useSheetViewExclusionDictionary = false;
    std::int32_t selectedFormat = 0;
    std::int32_t defaultFormat = 0;
    bool showHint = false;
    // Whether the collocation sheet shows its association measure columns.
    bool collocationShowMeasures = false;
    bool toolBarVisible = true;
    bool keywordHintPanelVisible = true;
    std::int32_t windowLeft = 0;
    std::int32_t windowTop = 0;
    std::int32_t windowWidth = 832;
    std::int32_t windowHeight = 559;
    bool windowMaximized = true;

    // Reads every setting: first the items of the start-up order (readAllItemNames), then the
    // ones the program reads where it uses them (work folder, save question, dictionaries,
    // output formats, window), so that the struct is complete. Bounds are applied; an empty
    // language becomes "English" and is written back; an empty menu file name is held as
    // "(Not Assigned)".
    void readAll(const TRegManager& reg);
    // Writes the items of writeAllItemNames(state), in that order.
    void writeAll(const TRegManager& reg, TWindowState state) const;

    // Item names in the order the start-up reads them (the five file-panel items only when
    // saveFilePanelSettings is set).
    std::vector<std::string> readAllItemNames() const;
    // Item names in the order they are written when the main window closes.
    std::vector<std::string> writeAllItemNames(TWindowState state) const;
};

// The main window's own reading of its position: section "Window" of corvex.ini, the four
// integers with default -1 (not stored) and "Maximized" as a non-zero integer, default false.
struct TWindowPlacement {
    std::int32_t left = -1;
    std::int32_t top = -1;
    std::int32_t width = -1;
    std::int32_t height = -1;
    bool maximized = false;
};
TWindowPlacement readWindowPlacement(const std::filesystem::path& iniPath);

// The Interface Language setting of corvex.ini, read on its own before the windows are built:
// English when it is "en", the designed texts otherwise (also when nothing is stored).
TInterfaceLanguage readInterfaceLanguage(const std::filesystem::path& iniPath);

}  // namespace corvex
