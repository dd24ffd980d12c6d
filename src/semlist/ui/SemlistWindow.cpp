/*
 * Main window of the concept editor: name, group and members fields over a TConceptDataSet cursor
 * on the concept table, a record navigator, incremental search, import and export of the text
 * file, and help. Field bytes are shown through m_text, whose encoding is decided from all rows in
 * fillGroupList; edits are converted against m_original so untouched text keeps its stored bytes.
 * m_loading is set whenever the code itself changes a field, so the edit handlers ignore that
 * change. Each action ends with showRecord and updateStatus, after fillGroupList when the table
 * may have changed.
 */
#include "semlist/ui/SemlistWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextCursor>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

#include "common/ProgramFolder.h"
#include "common/ui/BusyCursor.h"
#include "semlist/ConceptRecord.h"
#include "semlist/ConceptTextFile.h"
#include "shell/RegManager.h"

// Resources of a static library must be pulled in by name, from the global namespace.
static void initSemlistResources() {
    Q_INIT_RESOURCE(semlist);
}

namespace corvex {

namespace {

// The stored size limit for members, compared against storedLength in MemoMembersChanged.
constexpr int kMembersLimit = static_cast<int>(TConceptTable::kMembersSize);

const std::vector<TFileFilter> kImportFilters = {{"Plain Text (*.txt)", "*.txt"},
                                                 {"All Files (*.*)", "*.*"}};
// Qt takes a filter's patterns from the parentheses of its text, so "All Files" shows its real
// pattern here.
const std::vector<TFileFilter> kExportFilters = {{"Plain Text (*.txt)", "*.txt"},
                                                 {"All Files (*.*)", "*.*"}};

// Characters of the members as stored: every line break becomes CR LF.
int storedLength(const QString& text) {
    // Counts UTF-16 units plus one per LF, since each LF is stored as CR LF: "ab\ncd" gives 5 + 1
    // = 6.
    return static_cast<int>(text.size() + text.count(QLatin1Char('\n')));
}

}  // namespace

// Order matters: the encoding setting is read from corvex.ini before the table is opened, controls
// exist before fillGroupList fills the combo, and fillGroupList decides the encoding before
// showRecord converts any field. The filter is installed on the whole application so key presses
// reach it from any child control.
TSemlistWindow::TSemlistWindow(TPrompter& prompter, QWidget* parent)
    : QMainWindow(parent), m_prompter(prompter) {
    initSemlistResources();
    setObjectName("semlist");
    setWindowTitle(kTitle);
    const std::filesystem::path folder = programFolder();
    m_text.setSetting(textEncodingFromName(
        TRegManager::corvexIni(folder / "corvex.ini").item("TextEncoding").readString()));
    m_table.open(folder);
    m_data = std::make_unique<TConceptDataSet>(m_table);

    buildControls();
    buildMenus();
    fillGroupList();
    showRecord();
    updateStatus();
    qApp->installEventFilter(this);
    resize(560, 440);
}

TSemlistWindow::~TSemlistWindow() {
    // Removed here so the application does not call into a destroyed window.
    qApp->removeEventFilter(this);
}

void TSemlistWindow::buildControls() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* outer = new QVBoxLayout(central);

    auto* top = new QHBoxLayout;
    LabelRecord = new QLabel(central);
    LabelRecord->setObjectName("LabelRecord");
    LabelRecord->setFrameShape(QFrame::Panel);
    LabelRecord->setFrameShadow(QFrame::Sunken);
    LabelRecord->setMinimumWidth(90);
    LabelRecord->setAlignment(Qt::AlignCenter);
    top->addWidget(LabelRecord);
    top->addStretch(1);
    auto* searchLabel = new QLabel("Incremental &Search", central);
    EditIncSearch = new QLineEdit(central);
    EditIncSearch->setObjectName("EditIncSearch");
    EditIncSearch->setToolTip("Search Concept Name.");
    EditIncSearch->setMinimumWidth(180);
    searchLabel->setBuddy(EditIncSearch);
    top->addWidget(searchLabel);
    top->addWidget(EditIncSearch);
    outer->addLayout(top);

    auto* grid = new QGridLayout;
    auto* nameLabel = new QLabel("&Concept Name", central);
    EditConceptName = new QLineEdit(central);
    EditConceptName->setObjectName("EditConceptName");
    EditConceptName->setMaxLength(static_cast<int>(TConceptTable::kConceptNameSize));
    EditConceptName->setToolTip("Input Concept Name here.");
    nameLabel->setBuddy(EditConceptName);

    auto* groupLabel = new QLabel("&Group Name", central);
    ComboBoxGroupName = new QComboBox(central);
    ComboBoxGroupName->setObjectName("ComboBoxGroupName");
    ComboBoxGroupName->setEditable(true);
    // NoInsert keeps typed groups out of the list; the list changes only in fillGroupList, so item
    // i always matches m_groups[i], which ComboBoxGroupNameActivated depends on.
    ComboBoxGroupName->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxGroupName->setCompleter(nullptr);  // completion is our own, see below
    ComboBoxGroupName->setToolTip("Group Name is optional.");
    ComboBoxGroupName->lineEdit()->setToolTip("Group Name is optional.");
    groupLabel->setBuddy(ComboBoxGroupName);

    auto* membersLabel = new QLabel("&Members", central);
    MemoMembers = new QPlainTextEdit(central);
    MemoMembers->setObjectName("MemoMembers");
    MemoMembers->setToolTip("Input Members Here. Each member is divided by Return Key.");
    // Tab moves to the next control instead of putting a tab into the members.
    MemoMembers->setTabChangesFocus(true);
    MemoMembers->setLineWrapMode(QPlainTextEdit::NoWrap);
    membersLabel->setBuddy(MemoMembers);

    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(EditConceptName, 0, 1);
    grid->addWidget(groupLabel, 1, 0);
    grid->addWidget(ComboBoxGroupName, 1, 1);
    grid->addWidget(membersLabel, 2, 0, Qt::AlignTop);
    grid->addWidget(MemoMembers, 2, 1);
    grid->setRowStretch(2, 1);
    outer->addLayout(grid, 1);

    auto* bottom = new QHBoxLayout;
    DBNavigator = new TRecordNavigator(central);
    DBNavigator->setObjectName("DBNavigator");
    bottom->addWidget(DBNavigator);
    SpeedButtonHint = new QToolButton(central);
    SpeedButtonHint->setObjectName("SpeedButtonHint");
    SpeedButtonHint->setText("?");
    SpeedButtonHint->setCheckable(true);
    // Hints start on; the toggled handler below keeps m_showHints in step with the button.
    SpeedButtonHint->setChecked(true);
    SpeedButtonHint->setFocusPolicy(Qt::NoFocus);
    SpeedButtonHint->setMinimumSize(QSize(26, 24));
    bottom->addSpacing(8);
    bottom->addWidget(SpeedButtonHint);
    bottom->addStretch(1);
    ButtonExit = new QPushButton("E&xit", central);
    ButtonExit->setObjectName("ButtonExit");
    bottom->addWidget(ButtonExit);
    outer->addLayout(bottom);

    setTabOrder(EditConceptName, ComboBoxGroupName);
    setTabOrder(ComboBoxGroupName, MemoMembers);
    setTabOrder(MemoMembers, EditIncSearch);
    setTabOrder(EditIncSearch, ButtonExit);

    // textEdited fires only on user edits, not on setText; the members box has no such signal, so
    // textChanged is used there with m_loading as the guard.
    connect(EditConceptName, &QLineEdit::textEdited, this, &TSemlistWindow::EditConceptNameEdited);
    connect(ComboBoxGroupName->lineEdit(), &QLineEdit::textEdited, this,
            &TSemlistWindow::ComboBoxGroupNameEdited);
    connect(ComboBoxGroupName, &QComboBox::textActivated, this,
            &TSemlistWindow::ComboBoxGroupNameActivated);
    connect(MemoMembers, &QPlainTextEdit::textChanged, this, &TSemlistWindow::MemoMembersChanged);
    connect(EditIncSearch, &QLineEdit::textChanged, this, &TSemlistWindow::EditIncSearchChanged);
    connect(DBNavigator, &TRecordNavigator::clicked, this, &TSemlistWindow::DBNavigatorClick);
    connect(SpeedButtonHint, &QToolButton::toggled, this, [this](bool on) {
        m_showHints = on;
        if (!on) QToolTip::hideText();
    });
    connect(ButtonExit, &QPushButton::clicked, this, &QWidget::close);
}

void TSemlistWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    file->setObjectName("MenuFile");
    QAction* import = file->addAction("Import ...", this, &TSemlistWindow::MenuImportClick);
    import->setObjectName("MenuImport");
    QAction* exportAction = file->addAction("Export ...", this, &TSemlistWindow::MenuExportClick);
    exportAction->setObjectName("MenuExport");
    file->addSeparator();
    QAction* exit = file->addAction("&Exit", this, &QWidget::close);
    exit->setObjectName("MenuExit");

    QMenu* edit = menuBar()->addMenu("&Edit");
    edit->setObjectName("MenuEdit");
    QAction* deleteAll =
        edit->addAction("Delete All Records", this, &TSemlistWindow::MenuDeleteAllClick);
    deleteAll->setObjectName("MenuDeleteAll");

    QMenu* help = menuBar()->addMenu("&Help");
    help->setObjectName("MenuHelp");
    QAction* content = help->addAction("&Content", this, &TSemlistWindow::MenuContentClick);
    content->setObjectName("MenuContent");
    QAction* about = help->addAction("&About...", this, &TSemlistWindow::MenuAboutClick);
    about->setObjectName("MenuAbout");
}

void TSemlistWindow::fillGroupList() {
    // The encoding is decided again from every row, so under Auto it follows the table as records
    // change.
    m_text.decide(m_data->rows());
    m_groups = m_table.groupNames();
    m_loading = true;
    // clear() empties the edit text too, so it is saved and put back; setCurrentIndex(-1) leaves
    // no item selected.
    QString keep = ComboBoxGroupName->currentText();
    ComboBoxGroupName->clear();
    for (const auto& g : m_groups)
        ComboBoxGroupName->addItem(shown(g));
    ComboBoxGroupName->setCurrentIndex(-1);
    ComboBoxGroupName->setEditText(keep);
    m_loading = false;
}

void TSemlistWindow::showRecord() {
    m_loading = true;
    const TConcept& c = m_data->buffer();
    // What the user edits is compared with the record as stored, so that the fields and lines
    // left alone keep their bytes.
    if (m_data->state() == TDataSetState::Browse)
        m_original = c;
    else if (m_data->state() == TDataSetState::Insert)
        m_original = TConcept{};
    QString name = shown(c.conceptName);
    // Each field is set only when its text differs, so an unchanged field keeps its cursor and
    // selection.
    if (EditConceptName->text() != name) EditConceptName->setText(name);
    QString group = shown(c.groupName);
    if (ComboBoxGroupName->currentText() != group) ComboBoxGroupName->setEditText(group);
    QString members = QString::fromStdString(m_text.showMembers(c.members));
    if (MemoMembers->toPlainText() != members) MemoMembers->setPlainText(members);
    m_loading = false;
}

QString TSemlistWindow::shown(std::string_view bytes) const {
    return QString::fromStdString(m_text.show(bytes));
}

std::string TSemlistWindow::typed(const QString& text, std::string_view original) const {
    return m_text.typed(text.toStdString(), original);
}

void TSemlistWindow::bringToFront() {
    // showNormal is needed first because show alone leaves a minimized window minimized.
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

void TSemlistWindow::updateStatus() {
    // The search box is unlocked once editing ends; Append and Edit lock it.
    if (!m_data->isEditing()) m_searchLocked = false;
    LabelRecord->setText(QString::fromStdString(m_data->recordLabel()));
    DBNavigator->updateButtons(!m_data->isEmpty(), m_data->atFirst(), m_data->atLast(),
                               m_data->isEditing());
    EditIncSearch->setEnabled(!m_searchLocked);
}

void TSemlistWindow::showError(const std::string& text) {
    m_prompter.inform("", text, TMsgKind::Error);
}

// Brings the data set back to browsing before an import or export; if that throws, the error is
// shown, the fields are redrawn and false tells the caller not to go on.
bool TSemlistWindow::leaveEditing() {
    try {
        m_data->checkBrowseMode();
    } catch (const std::exception& e) {
        showError(e.what());
        showRecord();
        updateStatus();
        return false;
    }
    updateStatus();
    return true;
}

void TSemlistWindow::DBNavigatorClick(TRecordNavigator::TButton b) {
    // Taken before the action, since a move may save the changed record and clear the flag.
    const bool hadChange = m_data->isModified();
    bool reloadGroups = false;
    try {
        switch (b) {
            case TRecordNavigator::nbFirst:
                m_data->first();
                break;
            case TRecordNavigator::nbPrior:
                m_data->prior();
                break;
            case TRecordNavigator::nbNext:
                m_data->next();
                break;
            case TRecordNavigator::nbLast:
                m_data->last();
                break;
            case TRecordNavigator::nbInsert:
                m_data->insert();
                m_searchLocked = true;
                break;
            case TRecordNavigator::nbDelete:
                // Delete while appending drops the new record without asking; with records present
                // it asks first, and only a Yes deletes.
                if (m_data->state() == TDataSetState::Insert) {
                    m_data->cancel();
                } else if (!m_data->isEmpty() &&
                           m_prompter.ask("", "Delete record?", TMsgKind::Confirmation,
                                          {TAnswer::Yes, TAnswer::No}) == TAnswer::Yes) {
                    m_data->remove();
                    reloadGroups = true;
                }
                break;
            case TRecordNavigator::nbEdit:
                m_data->edit();
                // Locks the search only if the data set really entered editing.
                m_searchLocked = m_data->isEditing();
                break;
            case TRecordNavigator::nbPost:
                m_data->post();
                reloadGroups = true;
                break;
            case TRecordNavigator::nbCancel:
                m_data->cancel();
                break;
            case TRecordNavigator::nbRefresh:
                // Refresh brings the data set back to browsing before re-reading.
                m_data->checkBrowseMode();
                m_data->refresh();
                reloadGroups = true;
                break;
        }
    } catch (const std::exception& e) {
        // The error is shown, yet the fields and buttons below are still redrawn to match the data
        // set.
        showError(e.what());
    }
    // A move saves a changed record first, which may bring a new group.
    if (hadChange && !m_data->isEditing()) reloadGroups = true;
    if (reloadGroups) fillGroupList();
    showRecord();
    updateStatus();
}

void TSemlistWindow::EditConceptNameEdited(const QString& text) {
    if (m_loading) return;
    // Compared with the stored name, so text that still shows as the original keeps its bytes.
    m_data->setConceptName(typed(text, m_original.conceptName));
    updateStatus();
}

void TSemlistWindow::ComboBoxGroupNameEdited(const QString& text) {
    if (m_loading) return;
    QString shownText = text;
    // No completion after Backspace or Delete; otherwise the tail just removed would be filled
    // straight back in.
    if (m_lastKey != Qt::Key_Backspace && m_lastKey != Qt::Key_Delete) {
        // With groups holding one whose text is "Animals", typing "An" gives full "Animals": the
        // edit shows it with "imals" selected (start 2, length 5), so the next key replaces the
        // suggestion.
        if (auto group = completeGroupName(m_groups, typed(text, {}), m_text.shown())) {
            QString full = shown(*group);
            if (full.size() > text.size()) {
                QLineEdit* edit = ComboBoxGroupName->lineEdit();
                m_loading = true;
                edit->setText(full);
                edit->setSelection(static_cast<int>(text.size()),
                                   static_cast<int>(full.size() - text.size()));
                m_loading = false;
                shownText = full;
            }
        }
    }
    // The completed text, not only what was typed, goes into the buffer.
    m_data->setGroupName(typed(shownText, m_original.groupName));
    updateStatus();
}

void TSemlistWindow::ComboBoxGroupNameActivated(const QString& text) {
    if (m_loading) return;
    int index = ComboBoxGroupName->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A listed item takes its bytes from m_groups by index, so a group whose text would not
    // convert back exactly keeps its stored bytes; other text is converted as typed.
    std::string bytes = index >= 0 && index < static_cast<int>(m_groups.size())
                            ? m_groups[static_cast<std::size_t>(index)]
                            : typed(text, {});
    // Choosing the group already in the buffer makes no call to setGroupName.
    if (bytes == m_data->buffer().groupName) return;
    m_data->setGroupName(std::move(bytes));
    updateStatus();
}

void TSemlistWindow::MemoMembersChanged() {
    if (m_loading) return;
    QString text = MemoMembers->toPlainText();
    int over = storedLength(text) - kMembersLimit;
    // Stored length above the limit: the excess is removed just before the cursor. With 3 over and
    // the cursor at 50, units 47 to 50 are cut; max keeps the start at 0 near the beginning.
    if (over > 0) {
        // Cut what was just typed or pasted: it ends at the cursor.
        QTextCursor cursor = MemoMembers->textCursor();
        int end = cursor.position();
        cursor.setPosition(std::max(0, end - over));
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        // m_loading stops the removal from calling this handler again.
        m_loading = true;
        cursor.removeSelectedText();
        m_loading = false;
        MemoMembers->setTextCursor(cursor);
        // Re-read after the cut so the buffer gets the shortened text.
        text = MemoMembers->toPlainText();
    }
    // Each line that still shows as a line of the stored members keeps that line's bytes.
    m_data->setMembers(m_text.typedMembers(text.toStdString(), m_original.members));
    updateStatus();
}

void TSemlistWindow::EditIncSearchChanged(const QString& text) {
    // An emptied search box leaves the current record where it is.
    if (m_loading || text.isEmpty()) return;
    const bool hadChange = m_data->isModified();
    try {
        m_data->locateNearest(typed(text, {}));
    } catch (const std::exception& e) {
        showError(e.what());
    }
    // Moving may have saved a changed record, which can bring a new group.
    if (hadChange && !m_data->isEditing()) fillGroupList();
    showRecord();
    updateStatus();
}

void TSemlistWindow::MenuImportClick() {
    // Any pending edit is saved or refused before the table is written.
    if (!leaveEditing()) return;
    auto file = m_prompter.openFileName("Import Concept Dictionary Text File", m_lastFolder,
                                        kImportFilters);
    if (!file) return;
    m_lastFolder = std::filesystem::path(*file).parent_path().string();
    int added = 0;
    try {
        // The busy cursor lasts only for the import itself, before the message box.
        TBusyCursor wait;
        added = TConceptTextFile::importFrom(m_table, *file);
    } catch (const std::exception& e) {
        showError(e.what());
        return;
    }
    // The data set is re-read and moved to the first record; the group list and encoding are
    // rebuilt from the new rows.
    m_data->refresh();
    m_data->first();
    fillGroupList();
    showRecord();
    updateStatus();
    // Reports the count importFrom returned, names skipped as already present not included.
    m_prompter.inform("", tr(kAddedMessage).arg(added).toStdString(), TMsgKind::Information);
}

void TSemlistWindow::MenuExportClick() {
    if (!leaveEditing()) return;
    auto file = m_prompter.saveFileName("Export Concept Dictionary", m_lastFolder, kExportFilters);
    if (!file) return;
    // The chosen folder is remembered for the next import or export dialog.
    m_lastFolder = std::filesystem::path(*file).parent_path().string();
    try {
        TBusyCursor wait;
        TConceptTextFile::exportTo(m_table, *file, TExportTime::now());
    } catch (const std::exception& e) {
        showError(e.what());
    }
}

void TSemlistWindow::MenuDeleteAllClick() {
    if (m_prompter.ask("", "Are you sure?", TMsgKind::Confirmation, {TAnswer::Yes, TAnswer::No}) !=
        TAnswer::Yes)
        return;
    // Errors are shown, then the list and fields are refreshed either way.
    try {
        m_data->removeAll();
    } catch (const std::exception& e) {
        showError(e.what());
    }
    fillGroupList();
    showRecord();
    updateStatus();
}

void TSemlistWindow::MenuContentClick() {
    // Created once and reused; the Window flag makes this child of the main window a window of its
    // own.
    if (!m_helpWindow) {
        m_helpWindow = new QTextBrowser(this);
        m_helpWindow->setObjectName("HelpWindow");
        m_helpWindow->setWindowFlag(Qt::Window);
        m_helpWindow->setWindowTitle("semlist Help");
        m_helpWindow->setOpenExternalLinks(false);
        m_helpWindow->resize(520, 440);
    }
    // kHelpContext picks the page from the help folder in the compiled-in resources.
    m_helpWindow->setSource(QUrl(QStringLiteral("qrc:/semlist/help/%1.html").arg(kHelpContext)));
    m_helpWindow->show();
    m_helpWindow->raise();
    m_helpWindow->activateWindow();
}

void TSemlistWindow::MenuAboutClick() {
    auto* box = new QDialog(this);
    box->setObjectName("AboutBox");
    // open() returns at once; WA_DeleteOnClose frees the box when it is closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle("About");
    auto* layout = new QVBoxLayout(box);
    auto* text = new QLabel(kAboutText, box);
    text->setAlignment(Qt::AlignCenter);
    text->setMargin(16);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(box);
    QPushButton* ok = buttons->addButton("&OK", QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, box, &QDialog::accept);
    layout->addWidget(buttons);
    box->open();
}

// Called only for key presses without modifiers; returns true when the key was mapped to a
// navigator button and handled there.
bool TSemlistWindow::handleKey(int key) {
    switch (key) {
        case Qt::Key_Home:
        case Qt::Key_F1:
            DBNavigatorClick(TRecordNavigator::nbFirst);
            return true;
        case Qt::Key_PageUp:
        case Qt::Key_F2:
            DBNavigatorClick(TRecordNavigator::nbPrior);
            return true;
        case Qt::Key_PageDown:
        case Qt::Key_F3:
            DBNavigatorClick(TRecordNavigator::nbNext);
            return true;
        case Qt::Key_End:
        case Qt::Key_F4:
            DBNavigatorClick(TRecordNavigator::nbLast);
            return true;
        case Qt::Key_Insert:
        case Qt::Key_F5:
            DBNavigatorClick(TRecordNavigator::nbInsert);
            return true;
        case Qt::Key_Delete:
        case Qt::Key_F6:
            DBNavigatorClick(TRecordNavigator::nbDelete);
            return true;
        case Qt::Key_Escape:
            DBNavigatorClick(TRecordNavigator::nbCancel);
            return true;
        default:
            return false;
    }
}

bool TSemlistWindow::eventFilter(QObject* watched, QEvent* event) {
    auto type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ToolTip)
        return QMainWindow::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only this window's own controls: a message box or the help window is a window of its own.
    if (!widget || (widget != this && !isAncestorOf(widget)))
        return QMainWindow::eventFilter(watched, event);
    // Returning true swallows the tooltip event, so hints are hidden while the hint button is off.
    if (type == QEvent::ToolTip) return !m_showHints;

    auto* key = static_cast<QKeyEvent*>(event);
    // Kept for every key press, which comes before the textEdited it causes, so
    // ComboBoxGroupNameEdited can see which key edited the text.
    m_lastKey = key->key();
    // The keypad flag is ignored so PageUp, Home and the rest on the number pad work as well.
    auto mods = key->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier && handleKey(key->key())) return true;
    return QMainWindow::eventFilter(watched, event);
}

void TSemlistWindow::closeEvent(QCloseEvent* event) {
    // A changed record is saved on close; if saving throws, the window stays open showing the
    // record.
    if (m_data->isModified()) {
        try {
            m_data->post();
        } catch (const std::exception& e) {
            showError(e.what());
            showRecord();
            updateStatus();
            event->ignore();
            return;
        }
    } else if (m_data->isEditing()) {
        // Editing with no change is cancelled, leaving the table as it was.
        m_data->cancel();
    }
    if (m_helpWindow) m_helpWindow->close();
    event->accept();
}

}  // namespace corvex
