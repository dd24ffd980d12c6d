#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/InterfaceLanguage.h"
#include "common/ui/CommandGuard.h"
#include "search/ui/SearchPanelHost.h"
#include "shell/DocumentCommands.h"
#include "shell/Settings.h"
#include "shell/SettingsStore.h"
#include "shell/ShellView.h"

class QAction;
class QActionGroup;
class QButtonGroup;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QTextBrowser;
class QToolBar;
class QToolButton;

namespace corvex {

class TAnalysisWindows;
class TArchiveProgress;
class TDataModule1;
class TFormCollocation;
class TFormMark;
class TFormCVXFileInfo;
class TGradientCaption;
class TMDIMainResultPanel;
class TMDIQueryResultPanel;
class TMDISearchPanel;
class TPrompter;

// The main window: an MDI frame with the gradient caption, the main menu, the main and search
// tool bars, the status bar with the archive's progress bar, and the four panels that live as
// its children for the whole run. The document commands decide; this window shows.
class TMainForm : public QMainWindow,
                  public TShellView,
                  public TSettingsListener,
                  public TSearchPanelHost {
    Q_OBJECT
  public:
    // Design position and size, used where corvex.ini stores none.
    static constexpr int kDesignLeft = 224;
    static constexpr int kDesignTop = 189;
    static constexpr int kDesignWidth = 830;
    static constexpr int kDesignHeight = 561;
    static constexpr int kHintPanelWidth = 500;
    // A recent entry's path is shortened (in its middle) only when it is wider than half the
    // screen, and never below this many pixels: a menu has room for a whole path, and two
    // documents of one folder must not read alike.
    static constexpr int kRecentWidth = 200;
    static constexpr int kCompactScreenWidth = 800;

    // Reads its position from corvex.ini; the settings are read when it is first shown.
    TMainForm(TDataModule1& dm, TPrompter& prompter, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Creates the four panels as MDI children, in the order of the start-up.
    void createPanels();
    // The first command-line argument, opened after the first show.
    void setStartDocument(const QString& path);

    TDocumentCommands& commands() override { return *m_commands; }
    TDataModule1& dataModule() { return m_dm; }
    TMDISearchPanel* searchPanel() const { return m_searchPanel; }
    TMDIMainResultPanel* mainResultPanel() const override { return m_mainResultPanel; }
    TMDIQueryResultPanel* queryResultPanel() const { return m_queryResultPanel; }
    TFormCollocation* collocationPanel() const { return m_collocationPanel; }
    TFormCVXFileInfo* fileInfoForm() const { return m_fileInfo; }
    // The word list and dispersion plot windows and what they share with the panels.
    TAnalysisWindows* analysisWindows() const { return m_analysis; }
    QMdiSubWindow* subWindow(TPanel panel) const;
    TGradientCaption* gradientCaption() const { return m_caption; }
    QProgressBar* progressBar() const { return m_progress; }
    TArchiveProgress* archiveProgress() const;
    // Set while the shell switches result windows; the result panels skip their relayout.
    bool switching() const { return m_switching; }
    bool hintsShown() const { return m_showHints; }
    // The tool bars' layout for screens up to 800 pixels wide (decided when the window is made).
    void applyToolBarLayout(bool compact);
    bool compactToolBars() const { return m_compact; }

    // Commands of the Tools menu that other dialogs provide; each runs modally with the main
    // window as parent. A command without its dialog stays disabled.
    void setSettingsDialog(TDialogRunner run);

    // --- TSearchPanelHost ---
    QWidget& hostWindow() override { return *this; }
    void openCorpusFileSettings() override { MenuCorpusFileSettingsClick(); }
    void setCorpusFileSettingsDialog(TDialogRunner run) override;
    void setRegexMenuDesigner(TDialogRunner run) override;

    // The Mark Words dialog as a result panel opens it: the program's concept dictionary, the
    // typed text's encoding, and the search panel's regular-expression menu on its word box.
    std::unique_ptr<TFormMark> makeMarkWordsDialog(QWidget* parent);

    // The language of this run's texts: the concept dictionary editor started from the Tools
    // menu is given it (`--lang`), so that both windows speak alike.
    void setInterfaceLanguage(TInterfaceLanguage language) { m_language = language; }
    // Starts another program in a folder without waiting for it; false when it cannot start.
    using TProgramStarter =
        std::function<bool(const QString& program, const QStringList& args, const QString& folder)>;
    void setProgramStarter(TProgramStarter start) { m_startProgram = std::move(start); }

    // The help window on a page: a context number, or 0 for the contents.
    void showHelp(int context) override;
    QTextBrowser* helpWindow() const;

    // --- TShellView ---
    void applyCommandStates(TShellState state) override;
    void showDocumentName(const std::string& name) override;
    void clearDocumentName() override;
    void markChanged() override;
    void markSaved() override;
    void setBusy(bool busy) override;
    void repaintNow() override;
    void lockUpdates(bool locked) override;
    void setCloseEnabled(bool enabled) override;
    void setNewEnabled(bool enabled) override;
    void setOpenEnabled(bool enabled) override;
    void setStatusBarVisible(bool visible) override;
    void setStatusText(const std::string& text) override;
    void setSearchToolBarShown(bool shown) override;
    void refreshRecentMenu() override;
    void showSearchPanel() override;
    void showMainResult() override;
    void hidePanel(TPanel panel) override;
    void minimizePanel(TPanel panel) override;
    void setMainButtonDown() override;
    void setResultStatus(int panel, const std::string& text) override;
    void prepareResult(std::int64_t lineCount) override;
    void setResultLoadAll(bool loadAll) override;
    void applyViewState(const TViewState& state) override;
    TViewState viewState() override;
    void resetMainResult() override;
    void resetQueryResult() override;
    void resetCollocation() override;

    // --- TSettingsListener ---
    // A new maximum of the recent list shortens the File menu's list.
    void settingsChanged(const TSettingKey& key) override;

    // The work folder or the run folder could not be made when the window was first shown:
    // the user has been told what and where, and the program must end (it could keep no
    // result anywhere).
    bool startFailed() const { return m_startFailed; }
    // How long a command of the window may run before the input queued meanwhile is dropped.
    void setDropInputAfter(std::chrono::milliseconds after) { m_guard.setDropInputAfter(after); }

  signals:
    void startAbandoned();

  public slots:
    void MenuNewSearchClick();
    void MenuOpenClick();
    void MenuCloseClick();
    void MenuSaveClick();
    void MenuSaveAsClick();
    void MenuCVXFileInfoClick();
    void MenuExitClick();
    void MenuSettingsClick();
    void MenuCorpusFileSettingsClick();
    void MenuRegularExpressionMenuDesignerClick();
    void MenuConceptDictionaryEditorClick();
    void MenuEditorClick();
    void MenuCalculatorClick();
    void MenuSegmentJapaneseTextClick();
    void MenuMainResultClick();
    void MenuQueryClick();
    void MenuCollocationClick();
    void MenuContentsClick();
    void MenuShowHintClick();
    void MenuAboutClick();
    void ButtonStopClick();
    void showQueryResult();
    void showCollocation();

  protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    class TProgressSink;
    class TToolTipFilter;

    void buildCaption();
    void buildMenus();
    void buildToolBars();
    void buildStatusBar();
    void firstShow();
    void addPanel(TPanel panel, QWidget* widget);
    std::vector<QMdiSubWindow*> subWindows(TPanel panel) const;
    // The window switch: every child of the panel's class shown maximised, the menu item
    // checked and the button down.
    void switchTo(TPanel panel);
    void setShowHints(bool on);
    void updateTitle();
    void runDialog(const TDialogRunner& run);
    void inform(const std::string& text);
    TWindowState windowStateForSettings();
    QAction* addMenuItem(QMenu* menu, const QString& caption, const QString& hint,
                         void (TMainForm::*slot)(), const QKeySequence& shortcut = {});
    QToolButton* addToolButton(QToolBar* bar, const QString& caption, const QString& hint,
                               int width, void (TMainForm::*slot)());

    TDataModule1& m_dm;
    TPrompter& m_prompter;
    std::optional<TInterfaceLanguage> m_language;
    TProgramStarter m_startProgram;
    // Every command of the window's menus, buttons and frame runs through it.
    TCommandGuard m_guard;
    std::unique_ptr<TDocumentCommands> m_commands;
    std::unique_ptr<TProgressSink> m_progressSink;
    std::unique_ptr<TToolTipFilter> m_toolTipFilter;

    TGradientCaption* m_caption = nullptr;
    QMdiArea* m_mdi = nullptr;
    QLabel* m_hintPanel = nullptr;
    QProgressBar* m_progress = nullptr;
    QToolBar* m_mainToolBar = nullptr;
    QToolBar* m_searchToolBar = nullptr;

    // Menus and their items, named as the commands they run.
    QMenu* MenuFile = nullptr;
    QMenu* MenuTools = nullptr;
    QMenu* MenuWindows = nullptr;
    QMenu* MenuHelp = nullptr;
    QAction* MenuNewSearch = nullptr;
    QAction* MenuOpen = nullptr;
    QAction* MenuClose = nullptr;
    QAction* MenuSave = nullptr;
    QAction* MenuSaveAs = nullptr;
    QAction* MenuCVXFileInfo = nullptr;
    QAction* MenuRecentSeparator = nullptr;
    QAction* MenuExitSeparator = nullptr;
    QAction* MenuExit = nullptr;
    std::vector<QAction*> m_recentItems;
    QAction* MenuSettings = nullptr;
    QAction* MenuCorpusFileSettings = nullptr;
    QAction* MenuRegularExpressionMenuDesigner = nullptr;
    QAction* MenuConceptDictionaryEditor = nullptr;
    QAction* MenuEditor = nullptr;
    QAction* MenuCalculator = nullptr;
    QAction* MenuSegmentJapaneseText = nullptr;
    QActionGroup* m_windowsGroup = nullptr;
    QAction* MenuMainResult = nullptr;
    QAction* MenuQuery = nullptr;
    QAction* MenuCollocation = nullptr;
    QAction* MenuContents = nullptr;
    QAction* MenuShowHint = nullptr;
    QAction* MenuAbout = nullptr;

    // Tool bar buttons and the actions that show or hide them in their bar.
    QToolButton* ButtonNew = nullptr;
    QToolButton* ButtonOpen = nullptr;
    QToolButton* ButtonClose = nullptr;
    QWidget* PanelSeparator = nullptr;
    QToolButton* ButtonMain = nullptr;
    QToolButton* ButtonQuery = nullptr;
    QToolButton* ButtonCollocation = nullptr;
    QToolButton* ButtonStop = nullptr;
    QButtonGroup* m_windowButtons = nullptr;
    std::vector<QAction*> m_windowButtonActions;  // separator panel and the three toggles

    TMDISearchPanel* m_searchPanel = nullptr;
    TMDIMainResultPanel* m_mainResultPanel = nullptr;
    TMDIQueryResultPanel* m_queryResultPanel = nullptr;
    TFormCollocation* m_collocationPanel = nullptr;
    TFormCVXFileInfo* m_fileInfo = nullptr;
    TAnalysisWindows* m_analysis = nullptr;
    QPointer<QTextBrowser> m_help;

    TDialogRunner m_settingsDialog;
    TDialogRunner m_corpusDialog;
    TDialogRunner m_regexDesigner;

    bool m_shown = false;
    bool m_startFailed = false;
    bool m_busy = false;
    bool m_switching = false;
    bool m_showHints = true;
    bool m_compact = false;
    bool m_toolBarVisible = true;  // the user's choice; the search hides the bar for a while
    bool m_searching = false;
};

}  // namespace corvex
