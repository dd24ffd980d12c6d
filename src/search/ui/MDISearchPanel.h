#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/ui/CommandGuard.h"
#include "search/SearchRequest.h"
#include "shell/SettingsStore.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QRadioButton;
class QShortcut;
class QSpinBox;
class QTextBrowser;
class QToolBar;
class QToolButton;

namespace corvex {

class TCorpusSettings;
class TDocumentState;
class TFormCorpusFileSetting;
class TFormRegularExpressionAutoFill;
class TSearchPanelHost;
class TPrompter;
class TRegexPopupMenu;
class TSearchRunner;
class TSettingsStore;
struct TCorpusRow;
struct TSearchOutcome;

// The search panel: the primary and secondary keyword with their options, the scan block,
// range and direction, the corpus (the file box or the 36 function-key corpus buttons), the hit
// limit and "&Go". "&Go" runs the search in the window: the texts are expanded, the histories
// updated, the main window enters its search mode, the search driver scans while the main
// result panel shows the progress, and the result (or "Nothing Found") is shown at the end.
// The panel also owns the wiring of the corpus settings dialog and the regular-expression menu
// designer to the main window, and installs the search driver in the data module.
class TMDISearchPanel : public QWidget, public TSettingsListener {
    Q_OBJECT
  public:
    static constexpr const char* kCaption = "Search";
    static constexpr const char* kNothingFound = "Nothing Found. Back to Search Window";
    static constexpr int kCompactScreenWidth = 800;
    static constexpr int kCorpusSlots = 36;
    // Help topics of the panel and its pop-up menu.
    static constexpr int kHelpSearchPanel = 5, kHelpPrimaryKeyword = 8, kHelpSecondaryKeyword = 9,
                         kHelpFileSelection = 10, kHelpCorpusSelection = 11,
                         kHelpHintForSearch = 101, kHelpRegularExpressionMenu = 173;

    TMDISearchPanel(TSearchPanelHost& host, TSettingsStore& settings, TDocumentState& document,
                    TCorpusSettings& corpus, TPrompter& prompter, QWidget* parent = nullptr);
    ~TMDISearchPanel() override;

    // The settings of corvex.ini: applied once they are read, stored before they are written.
    void applySettings();
    void storeSettings() override;
    // The store's news: everything when the settings were read, the regular-expression menu
    // again when its default file changed.
    void settingsChanged(const TSettingKey& key) override;

    // The request as the controls stand: typed texts as bytes, not yet expanded.
    TSearchRequest request() const;
    // The encoding chosen for the search: the panel's "Text Encoding", or the setting when it
    // says "As in Settings".
    TTextEncoding chosenEncoding() const;

    // The corpus buttons' states into the corpus table (Selected), and corpus.inf written.
    void storeCorpusSelection();
    // Captions, hints, enabled and pressed states of the corpus buttons from the corpus table.
    void refreshCorpusButtons();
    QToolButton* corpusButton(int slot) const { return m_corpusButtons[std::size_t(slot)]; }

    // The regular-expression menu of both keyword menu buttons, rebuilt from the default menu
    // file.
    void rebuildRegexMenu();
    // The primary keyword box takes the keyboard focus (the panel was shown for a new search).
    void focusPrimaryKeyword();
    TRegexPopupMenu* regexMenu() const { return m_regexMenu; }
    QMenu* popupMenu() const { return m_popup; }
    bool keywordHintVisible() const;

    // The top tool bar's layout for screens up to 800 pixels wide.
    void applyToolBarLayout(bool compact);
    bool compactToolBar() const { return m_compact; }

    // Plays the end-of-search sound without waiting for it (an existing WAV file; by default
    // through paplay or aplay). Tests replace it.
    using TSoundPlayer = std::function<void(const QString& wavFile)>;
    void setSoundPlayer(TSoundPlayer player) { m_soundPlayer = std::move(player); }
    // Asks for the number of random samples (the Random Sampling dialog); tests replace it.
    using TSampleChooser = std::function<std::optional<std::int64_t>(std::int64_t hits)>;
    void setSampleChooser(TSampleChooser chooser) { m_sampleChooser = std::move(chooser); }

    // A search started here is running (on its thread).
    bool searching() const;

    // Puts a folder and mask ("folder/*.txt") into the file box and ticks "File to Search", as
    // the folder button does.
    void setFileToSearch(const std::string& pathWithMask);

    // Searches the corpus chosen on the panel for a phrase of words (from a word list or an
    // n-gram list): the phrase becomes the primary keyword, case-insensitive, and "&Go" is
    // pressed when it is enabled.
    void searchPhrase(const QString& phrase);

  public slots:
    void ButtonGoClick();
    void ButtonHelpClick();
    void ButtonFileClick();
    void ButtonFolderClick();
    void ButtonPrimaryMenuClick();
    void ButtonSecondaryMenuClick();
    void MenuRandomSamplingClick();
    void MenuSetCorpusFilesClick();
    void MenuHintForKeywordsClick();

  signals:
    // The regular-expression menu was rebuilt (it may be a new object).
    void regexMenuRebuilt(TRegexPopupMenu* menu);

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    class TWindowObserver;

    void buildToolBar();
    QGroupBox* buildKeywordGroup(bool primary);
    QWidget* buildOptionGroups();
    QGroupBox* buildFileGroup();
    QGroupBox* buildCorpusGroup();
    QWidget* buildWhereRow();
    QWidget* buildRandomizeRow();
    void buildHintPane();
    void buildPopupMenu();
    void buildShortcuts();
    void connectShell();

    void runSearch(bool sampling);
    // The corpus buttons that select a corpus setting (enabled and pressed), by slot.
    std::array<bool, 36> pressedCorpusButtons() const;
    // The encoding the request's corpus is read in (decideSearchEncoding).
    TTextEncoding searchEncoding(const TSearchRequest& request) const;
    // On the window's thread, after the last report of the search.
    void searchEnded(const TSearchRequest& request, const std::vector<TCorpusRow>& scanOrder,
                     TSearchOutcome outcome);
    void finishSearch(const TSearchOutcome& outcome);
    // The document's tables, for the grid to read while the search writes them.
    void openResultTables();
    void playSound();
    std::optional<std::int64_t> chooseSampleSize(std::int64_t hits);
    void fillHistories();
    void updateGoEnabled();
    // The first entry of "Text Encoding" names the setting it follows.
    void showSettingsEncoding();
    void updateDirectionControls();
    void pressCorpusButton(int slot);
    void showError(const std::string& text);
    void showHelp(int topic);
    TFormCorpusFileSetting& corpusDialog(QWidget* parent);
    TFormRegularExpressionAutoFill& regexDesigner(QWidget* parent);
    QString shownPath(const std::string& nativePath) const;
    std::string typed(const QString& text) const;

    TSearchPanelHost& m_host;
    TSettingsStore& m_settings;
    TDocumentState& m_doc;
    TCorpusSettings& m_corpus;
    TPrompter& m_prompter;
    // The end of a search runs as a command of the window.
    TCommandGuard m_guard;
    std::unique_ptr<TWindowObserver> m_observer;
    std::unique_ptr<TSearchRunner> m_runner;

    QToolBar* m_toolBar = nullptr;
    QToolButton* m_go = nullptr;
    QToolButton* m_help = nullptr;

    // Primary keyword.
    QComboBox* m_primary = nullptr;
    QToolButton* m_primaryMenu = nullptr;
    QCheckBox* m_primaryCase = nullptr;
    QCheckBox* m_primaryAccent = nullptr;
    QCheckBox* m_primaryExclude = nullptr;
    QComboBox* m_primaryExcluded = nullptr;
    QCheckBox* m_primaryAsWord = nullptr;
    // Secondary keyword.
    QComboBox* m_secondary = nullptr;
    QToolButton* m_secondaryMenu = nullptr;
    QCheckBox* m_secondaryCase = nullptr;
    QCheckBox* m_secondaryAccent = nullptr;
    QCheckBox* m_secondaryExclude = nullptr;
    QComboBox* m_secondaryExcluded = nullptr;
    QCheckBox* m_notInclude = nullptr;
    QCheckBox* m_secondaryAsWord = nullptr;
    // Scan block, range, direction; between keywords; where 1R starts.
    QRadioButton* m_logicalLine = nullptr;
    QRadioButton* m_sentence = nullptr;
    QRadioButton* m_sameBlock = nullptr;
    QRadioButton* m_adjacentBlocks = nullptr;
    QSpinBox* m_adjacentCount = nullptr;
    QRadioButton* m_left = nullptr;
    QRadioButton* m_right = nullptr;
    QRadioButton* m_both = nullptr;
    QRadioButton* m_proximity = nullptr;
    QComboBox* m_from = nullptr;
    QComboBox* m_to = nullptr;
    QCheckBox* m_noCommas = nullptr;
    QCheckBox* m_noSemicolons = nullptr;
    QRadioButton* m_afterFirstWord = nullptr;
    QRadioButton* m_afterLastWord = nullptr;
    // File and corpus.
    QCheckBox* m_fileToSearch = nullptr;
    QComboBox* m_fileBox = nullptr;
    QToolButton* m_fileButton = nullptr;
    QToolButton* m_folderButton = nullptr;
    QCheckBox* m_includeSubfolders = nullptr;
    std::array<QToolButton*, kCorpusSlots> m_corpusButtons{};
    // Children of the main window, on while the panel is shown.
    std::array<QPointer<QShortcut>, kCorpusSlots> m_corpusKeys{};
    QCheckBox* m_randomize = nullptr;
    QCheckBox* m_limit = nullptr;
    QSpinBox* m_maxHits = nullptr;
    QComboBox* m_encoding = nullptr;
    // Hint pane and menus.
    QTextBrowser* m_hintPane = nullptr;
    QMenu* m_popup = nullptr;
    QAction* m_menuRandomSampling = nullptr;
    QAction* m_menuSetCorpusFiles = nullptr;
    QAction* m_menuHintForKeywords = nullptr;
    TRegexPopupMenu* m_regexMenu = nullptr;  // a child of the panel

    // Made at their first use, as children of the main window.
    TFormCorpusFileSetting* m_corpusDialog = nullptr;
    TFormRegularExpressionAutoFill* m_regexDesigner = nullptr;

    TSoundPlayer m_soundPlayer;
    TSampleChooser m_sampleChooser;
    bool m_compact = false;
    bool m_following = false;  // the proximity lists are moving each other
};

}  // namespace corvex
