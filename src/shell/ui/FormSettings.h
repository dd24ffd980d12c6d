#pragma once

#include <QDialog>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "common/ui/CommandGuard.h"
#include "shell/SettingsPages.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

namespace corvex {

class TColorBox;
class TColorSwatch;
class TPrompter;
class TSettingsStore;

// "Settings": a live editor of the settings. Every change goes into the settings store at once,
// which tells its listeners (the panels apply what they show of it); many are also written to
// corvex.ini at once, the rest at exit. The dialog knows no panel. There is no OK or Cancel:
// "&Close" (or Esc) closes it and the changes stay.
class TFormSettings : public QDialog {
    Q_OBJECT
  public:
    enum class TPage {
        Search,
        ConcordanceView,
        ContextView,
        FrequencyView,
        QueryPanel,
        CollocationView,
        SheetView,
        PictureView,
        Others
    };
    static constexpr int kPageCount = 9;
    // Help context of each page, in TPage order.
    static constexpr std::array<int, kPageCount> kHelpContexts = {149, 150, 151, 152, 153,
                                                                  154, 155, 156, 157};

    TFormSettings(TSettingsStore& settings, TPrompter& prompter, QWidget* parent = nullptr);
    ~TFormSettings() override;

    // The main window's "&Settings" command: each run creates the dialog over the window,
    // shows it modally and frees it.
    static std::function<void(QWidget* parent)> command(TSettingsStore& settings,
                                                        TPrompter& prompter);

    void showPage(TPage page);
    TPage currentPage() const;
    QTreeWidget* tree() const { return m_tree; }
    QTreeWidgetItem* pageNode(TPage page) const;
    // The help window F1 opens (nullptr until then).
    QTextBrowser* helpWindow() const;
    void showHelp();

  public slots:
    void ButtonCloseClick();
    void reject() override;  // Esc runs "&Close"

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // One element list with its colour chooser and (optionally) background swatch.
    struct TElementPage {
        const std::vector<TColorElement>* elements = nullptr;
        QListWidget* list = nullptr;
        TColorBox* fontColor = nullptr;
        TColorSwatch* background = nullptr;  // nullptr: the page's own background swatch
    };

    struct TFontButton {
        const TFontSlot* slot = nullptr;
        QPushButton* button = nullptr;
        QLabel* label = nullptr;
    };

    QWidget* buildSearchPage();
    QWidget* buildConcordancePage();
    QWidget* buildContextPage();
    QWidget* buildFrequencyPage();
    QWidget* buildQueryPanelPage();
    QWidget* buildCollocationPage();
    QWidget* buildSheetViewPage();
    QWidget* buildPictureViewPage();
    QWidget* buildOthersPage();
    void buildTree();

    // The element list, colour chooser and background swatch of a page, wired to its elements.
    TElementPage& addElementList(QWidget* page, const std::vector<TColorElement>& elements,
                                 const QString& namePrefix, bool withBackground);
    void showElement(TElementPage& page);
    void paintSamples(TElementPage& page);
    TFontButton& addFontButton(const QString& caption, const TFontSlot& slot,
                               const QString& namePrefix);
    void chooseFont(TFontButton& button);
    void showFontLabel(TFontButton& button);
    TColorSwatch* addSwatch(const QString& name, std::int32_t TSettings::*field, const char* item,
                            TWriteWhen when);

    void loadControls();
    void fillRegexMenuList();
    // The installed families (only the fixed-pitch ones when asked), and the current name even
    // where it is not installed.
    void fillFontList(QComboBox* box, const std::string& current, bool fixedPitch);
    void fillSizeList(QComboBox* box, int current);
    void setCopyBounds();

    // Runs a change through the store as a command of the dialog (a failed write is reported;
    // the value stays held).
    void change(const std::function<void()>& edit);
    std::string typedText(const QString& text) const;
    QString shownText(const std::string& bytes) const;
    QString shownPath(const std::string& path) const;

    TSettingsStore& m_settings;
    TPrompter& m_prompter;
    TCommandGuard m_guard;
    TSettingsPages m_pages;
    bool m_loading = false;

    QTreeWidget* m_tree = nullptr;
    QStackedWidget* m_stack = nullptr;
    std::array<QTreeWidgetItem*, kPageCount> m_nodes{};
    QPushButton* m_close = nullptr;
    QPointer<QTextBrowser> m_help;

    // Search
    QPlainTextEdit* m_extensions = nullptr;
    QSpinBox* m_refreshInterval = nullptr;
    QSpinBox* m_searchThreads = nullptr;
    QComboBox* m_language = nullptr;
    QComboBox* m_regexMenu = nullptr;
    std::vector<std::string> m_regexMenuNames;
    QCheckBox* m_playWav = nullptr;
    QLineEdit* m_wavFile = nullptr;
    QPushButton* m_wavButton = nullptr;
    QCheckBox* m_saveFilePanel = nullptr;

    // Concordance View
    QComboBox* m_lineFont = nullptr;
    QComboBox* m_lineSize = nullptr;
    TColorSwatch* m_concordanceBackground = nullptr;
    TColorSwatch* m_mainHeaderBackground = nullptr;
    TColorSwatch* m_queryHeaderBackground = nullptr;
    QSpinBox* m_copyPosition = nullptr;
    QSpinBox* m_copyLength = nullptr;

    // Context View
    QComboBox* m_contextFont = nullptr;
    TColorBox* m_contextFontColor = nullptr;
    TColorBox* m_contextKeywordColor = nullptr;
    QComboBox* m_contextFontSize = nullptr;
    QComboBox* m_contextScope = nullptr;
    QSpinBox* m_lineSpace = nullptr;
    TColorSwatch* m_contextBackground = nullptr;
    std::array<QRadioButton*, 3> m_toolBarPositions{};

    // Query Panel, Collocation View
    TColorSwatch* m_queryPanelBackground = nullptr;
    TColorSwatch* m_collocationBackground = nullptr;

    // Others
    QLineEdit* m_editorName = nullptr;
    QSpinBox* m_mruMaximum = nullptr;
    QLineEdit* m_workFolder = nullptr;
    QCheckBox* m_showSaveDialog = nullptr;
    QComboBox* m_interfaceLanguage = nullptr;
    QComboBox* m_textEncoding = nullptr;
    QCheckBox* m_japaneseWords = nullptr;

    // Element lists (concordance, frequency, sheet, picture) and font buttons; stable
    // addresses, as the controls' handlers keep pointers to them.
    std::vector<std::unique_ptr<TElementPage>> m_elementPages;
    std::vector<std::unique_ptr<TFontButton>> m_fontButtons;
    // The page-wide background swatches and the setting each shows.
    std::vector<std::pair<TColorSwatch*, std::int32_t TSettings::*>> m_swatches;
};

}  // namespace corvex
