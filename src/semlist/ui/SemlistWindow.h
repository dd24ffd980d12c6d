#pragma once

#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

#include "common/Prompter.h"
#include "search/ConceptTable.h"
#include "semlist/ConceptDataSet.h"
#include "semlist/ConceptText.h"
#include "semlist/ui/RecordNavigator.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTextBrowser;
class QToolButton;
class QPushButton;

namespace corvex {

// The concept dictionary editor: one concept at a time from cptdic.dat in the program folder,
// with a record navigator, an incremental search on the name, and import and export of the
// dictionary as a text file. Every message box and file dialog goes through the prompter.
class TSemlistWindow : public QMainWindow {
    Q_OBJECT
  public:
    static constexpr const char* kTitle = "corvex Concept Dictionary Editor";
    static constexpr const char* kAboutText = "corvex Concept Dictionary Editor 2.50";
    static constexpr const char* kAddedMessage =
        QT_TRANSLATE_NOOP("corvex::TSemlistWindow", "%1件追加しました");
    static constexpr int kHelpContext = 172;

    // Opens the dictionary; throws the table's error when it cannot be opened.
    explicit TSemlistWindow(TPrompter& prompter, QWidget* parent = nullptr);
    ~TSemlistWindow() override;

    const TConceptDataSet& dataSet() const { return *m_data; }
    // How the table's text is shown and stored (the TextEncoding setting of corvex.ini).
    const TConceptText& conceptText() const { return m_text; }

    // Shows the window in front of the others (a second start of semlist asks for this).
    void bringToFront();
    bool showHints() const { return m_showHints; }

  public slots:
    void MenuImportClick();
    void MenuExportClick();
    void MenuDeleteAllClick();
    void MenuContentClick();
    void MenuAboutClick();
    void DBNavigatorClick(corvex::TRecordNavigator::TButton b);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildControls();
    void buildMenus();
    // The table changed: its encoding is decided again and the group list refilled.
    void fillGroupList();
    // Puts the buffer's fields into the controls (only those that differ).
    void showRecord();
    // Record label, navigator buttons and the search box.
    void updateStatus();
    void showError(const std::string& text);
    // Saves or drops a pending change before a whole-table command; false when saving failed.
    bool leaveEditing();
    bool handleKey(int key);
    // The table's bytes on the screen, and typed text back (see TConceptText).
    QString shown(std::string_view bytes) const;
    std::string typed(const QString& text, std::string_view original) const;

    void EditConceptNameEdited(const QString& text);
    void ComboBoxGroupNameEdited(const QString& text);
    void ComboBoxGroupNameActivated(const QString& text);
    void MemoMembersChanged();
    void EditIncSearchChanged(const QString& text);

    TPrompter& m_prompter;
    TConceptTable m_table;
    std::unique_ptr<TConceptDataSet> m_data;
    TConceptText m_text;
    TConcept m_original;  // the record as stored, before the edits in the controls
    std::vector<std::string> m_groups;
    std::string m_lastFolder;  // where the last import or export file was

    QLabel* LabelRecord = nullptr;
    QLineEdit* EditConceptName = nullptr;
    QComboBox* ComboBoxGroupName = nullptr;
    QPlainTextEdit* MemoMembers = nullptr;
    QLineEdit* EditIncSearch = nullptr;
    TRecordNavigator* DBNavigator = nullptr;
    QToolButton* SpeedButtonHint = nullptr;
    QPushButton* ButtonExit = nullptr;
    QPointer<QTextBrowser> m_helpWindow;

    bool m_loading = false;       // the controls are being filled, not typed into
    bool m_searchLocked = false;  // a record is being inserted or edited from the navigator
    bool m_showHints = true;
    int m_lastKey = 0;
};

}  // namespace corvex
