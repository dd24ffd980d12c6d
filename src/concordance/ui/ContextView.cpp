/*
 * Shows one context block (a hit's surrounding bytes) in a read-only text pane, with a toolbar and
 * menus that change its look, scope, mark string and toolbar position. showBlock decodes the
 * block's bytes for display, computes the mark-string spans in bytes, then applyFormats turns byte
 * spans (keyword, secondary keyword, marks) into character ranges through m_decoded. Copy and save
 * work from the stored bytes rather than the displayed text: selections are mapped back to byte
 * offsets, and RTF receives the same highlight spans. Changes that need a new block (scope, font,
 * mark options, mark string) only emit refreshRequested; the owner is expected to call showBlock
 * again.
 */
#include "concordance/ui/ContextView.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFontDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <fstream>

#include "common/Prompter.h"
#include "common/ui/QtText.h"
#include "concordance/GridRules.h"

namespace corvex {

namespace {

// Caption of the error message saveBytes shows when a file cannot be written.
constexpr const char* kCaption = "corvex";

// QColor's channel accessors return 0..255, so each narrowing cast to uint8_t keeps the value.
TRtfColor rtfColor(const QColor& c) {
    return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
            static_cast<std::uint8_t>(c.blue())};
}

}  // namespace

// The marker is built from the concept folder here and is reconfigured on every showBlock and menu
// toggle.
TContextView::TContextView(const std::filesystem::path& conceptFolder, TPrompter& prompter,
                           QWidget* parent)
    : QWidget(parent),
      m_prompter(prompter),
      m_marker(std::make_unique<TContextMarker>(conceptFolder)) {
    setObjectName("ContextView");
    // The pane is read-only but selectable, because copy and save act on the selection mapped back
    // to bytes.
    m_text = new QTextEdit(this);
    m_text->setObjectName("RichEditContext");
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setLineWrapMode(QTextEdit::WidgetWidth);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Right-clicking the text opens only the copy menu; the view menu is reached through the
    // toolbar's View button.
    m_text->setContextMenuPolicy(Qt::CustomContextMenu);
    m_text->setUndoRedoEnabled(false);

    // buildMenus must run first, because buildToolBar attaches m_contextMenu and m_copyMenu to its
    // buttons and would attach null menus otherwise.
    buildMenus();
    buildToolBar();
    connect(m_text, &QTextEdit::customContextMenuRequested, this,
            [this](const QPoint& p) { m_copyMenu->popup(m_text->viewport()->mapToGlobal(p)); });

    // The text takes all stretch and the toolbar starts at the bottom; setToolBarPosition moves it
    // later.
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_text, 1);
    m_layout->addWidget(m_toolBar);

    // The default chooser is the Qt font dialog; cancelling yields nullopt, and the Font action
    // then changes nothing.
    m_fontChooser = [](QWidget* parent, const QFont& current) -> std::optional<QFont> {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, current, parent);
        if (!ok) return std::nullopt;
        return f;
    };
    // Applies the default look; the document is still empty, so applyFormats only sets the palette
    // and font at this point.
    setLook(TLook());
}

TContextView::~TContextView() = default;

void TContextView::buildMenus() {
    m_contextMenu = new QMenu(this);
    m_contextMenu->setObjectName("MenuContext");
    QAction* enlarge = m_contextMenu->addAction(QStringLiteral("&Enlarge Font"));
    enlarge->setObjectName("MenuContextEnlargeFont");
    QAction* shrink = m_contextMenu->addAction(QStringLiteral("&Shrink Font"));
    shrink->setObjectName("MenuContextShrinkFont");
    QAction* font = m_contextMenu->addAction(QStringLiteral("&Font ..."));
    font->setObjectName("MenuContextFont");
    // Enlarging and shrinking go through setFontSize so the caret and scroll survive the relayout;
    // no refresh is requested, because only the font changes.
    connect(enlarge, &QAction::triggered, this,
            [this] { setFontSize(enlargeContextFont(m_look.font.pointSize())); });
    connect(shrink, &QAction::triggered, this,
            [this] { setFontSize(shrinkContextFont(m_look.font.pointSize())); });
    // A new font family may change how the block should be cut, so the owner is asked for a fresh
    // block.
    connect(font, &QAction::triggered, this, [this] {
        if (!m_fontChooser) return;
        if (auto chosen = m_fontChooser(this, m_look.font)) {
            TLook look = m_look;
            look.font = *chosen;
            setLook(look);
            emit refreshRequested();
        }
    });
    m_contextMenu->addSeparator();

    QMenu* scope = m_contextMenu->addMenu(QStringLiteral("&Scope"));
    scope->setObjectName("MenuContextScope");
    auto* scopes = new QActionGroup(scope);
    // Action i stands for kContextScopes[i]; setScope and scopeAction rely on this index pairing.
    for (std::size_t i = 0; i < std::size(kContextScopes); ++i) {
        QAction* a = scope->addAction(QString::fromLatin1(kContextScopeMenu[i]));
        a->setCheckable(true);
        a->setActionGroup(scopes);
        const int value = kContextScopes[i];
        connect(a, &QAction::triggered, this, [this, value] {
            setScope(value);
            emit refreshRequested();
        });
        m_scopeActions.push_back(a);
    }
    m_contextMenu->addSeparator();
    // Both options are checked before their toggled handlers are connected, so this initial state
    // reaches neither the marker nor refreshRequested.
    m_markAsWord = m_contextMenu->addAction(QStringLiteral("Mark As Word"));
    m_markAsWord->setObjectName("MenuMarkAsWord");
    m_markAsWord->setCheckable(true);
    m_markAsWord->setChecked(true);
    m_markCase = m_contextMenu->addAction(QStringLiteral("Mark Case Insensitive"));
    m_markCase->setObjectName("MenuMarkCaseInsensitive");
    m_markCase->setCheckable(true);
    m_markCase->setChecked(true);
    connect(m_markAsWord, &QAction::toggled, this, [this](bool on) {
        m_marker->setAsWord(on);
        emit refreshRequested();
    });
    connect(m_markCase, &QAction::toggled, this, [this](bool on) {
        m_marker->setCaseInsensitive(on);
        emit refreshRequested();
    });
    m_contextMenu->addSeparator();

    QMenu* panel = m_contextMenu->addMenu(QStringLiteral("Context Panel"));
    panel->setObjectName("MenuContextPanel");
    auto* positions = new QActionGroup(panel);
    const char* texts[] = {"&Top", "&Bottom", "Hide"};
    // The loop index is cast to TToolBarPosition, so the three texts must follow the enum's order:
    // Top, Bottom, Hide.
    for (int i = 0; i < 3; ++i) {
        QAction* a = panel->addAction(QString::fromLatin1(texts[i]));
        a->setCheckable(true);
        a->setActionGroup(positions);
        const auto position = static_cast<TToolBarPosition>(i);
        connect(a, &QAction::triggered, this, [this, position] { setToolBarPosition(position); });
        m_positionActions[static_cast<std::size_t>(i)] = a;
    }

    m_copyMenu = new QMenu(this);
    m_copyMenu->setObjectName("MenuContextCopy");
    connect(m_copyMenu->addAction(QStringLiteral("Copy Plain Text to Clipboard")),
            &QAction::triggered, this, &TContextView::copyPlain);
    connect(m_copyMenu->addAction(QStringLiteral("Copy RTF to Clipboard")), &QAction::triggered,
            this, &TContextView::copyRtf);
    m_copyMenu->addSeparator();
    connect(m_copyMenu->addAction(QStringLiteral("Save Plain Text to File ...")),
            &QAction::triggered, this, &TContextView::savePlain);
    connect(m_copyMenu->addAction(QStringLiteral("Save RTF to File ...")), &QAction::triggered,
            this, &TContextView::saveRtf);
}

void TContextView::buildToolBar() {
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName("ToolBarContext");
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Every toolbar button is text-only, takes no focus and is added to the toolbar in the order
    // it is created.
    auto button = [this](const QString& text, const char* hint, const char* name) {
        auto* b = new QToolButton(m_toolBar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(tr(hint));
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(true);
        m_toolBar->addWidget(b);
        return b;
    };
    QToolButton* menu =
        button(QStringLiteral("View"), QT_TR_NOOP("コンテクストビュー表示・設定メニュー"),
               "ButtonContextMenu");
    // InstantPopup: clicking View opens the menu at once.
    menu->setMenu(m_contextMenu);
    menu->setPopupMode(QToolButton::InstantPopup);
    QToolButton* copy = button(QStringLiteral("Copy"),
                               QT_TR_NOOP("コンテクストビューコピーメニュー"), "ButtonContextCopy");
    copy->setMenu(m_copyMenu);
    // MenuButtonPopup: the main part copies the whole block as RTF plus text, and the arrow opens
    // the copy menu.
    copy->setPopupMode(QToolButton::MenuButtonPopup);
    connect(copy, &QToolButton::clicked, this, &TContextView::copyAllRich);
    QToolButton* jump = button(QStringLiteral("Jump"), QT_TR_NOOP("エディタタグジャンプ (Ctrl-J)"),
                               "ButtonTagJump");
    connect(jump, &QToolButton::clicked, this, &TContextView::tagJumpRequested);
    m_toolBar->addSeparator();
    m_first =
        button(QStringLiteral("|◀"), QT_TR_NOOP("先頭のコンコーダンスラインへ"), "ButtonFirstLine");
    m_previous =
        button(QStringLiteral("◀"), QT_TR_NOOP("直前のコンコーダンスラインへ (Shift-Space)"),
               "ButtonPreviousLine");
    m_next = button(QStringLiteral("▶"), QT_TR_NOOP("次のコンコーダンスラインへ (Space)"),
                    "ButtonNextLine");
    m_last =
        button(QStringLiteral("▶|"), QT_TR_NOOP("最後のコンコーダンスラインへ"), "ButtonLastLine");
    connect(m_first, &QToolButton::clicked, this, &TContextView::firstRequested);
    connect(m_previous, &QToolButton::clicked, this, &TContextView::previousRequested);
    connect(m_next, &QToolButton::clicked, this, &TContextView::nextRequested);
    connect(m_last, &QToolButton::clicked, this, &TContextView::lastRequested);
    m_toolBar->addSeparator();

    m_markBox = new QComboBox(m_toolBar);
    m_markBox->setObjectName("ComboBoxMark");
    // NoInsert keeps Enter from adding items itself; commitMarkBox rebuilds the list from
    // m_history.
    m_markBox->setEditable(true);
    m_markBox->setInsertPolicy(QComboBox::NoInsert);
    m_markBox->setToolTip(tr("コンテクストビューでマークする文字列"));
    m_markBox->setMinimumWidth(160);
    // Both the box and its line edit are filtered, so leaving either commits the mark string.
    m_markBox->installEventFilter(this);
    m_markBox->lineEdit()->installEventFilter(this);
    m_toolBar->addWidget(m_markBox);
    // A history entry chosen from the list marks at once.
    connect(m_markBox, &QComboBox::activated, this, [this] { commitMarkBox(); });

    // The expanding spacer pushes the layout arrows to the toolbar's right end.
    auto* spacer = new QWidget(m_toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(spacer);
    m_up = button(QString(), "", "ButtonContextUp");
    m_up->setArrowType(Qt::UpArrow);
    m_down = button(QString(), "", "ButtonContextDown");
    m_down->setArrowType(Qt::DownArrow);
    connect(m_up, &QToolButton::clicked, this, &TContextView::layoutUpRequested);
    connect(m_down, &QToolButton::clicked, this, &TContextView::layoutDownRequested);
}

// PopupFocusReason is excluded: opening the box's own dropdown takes the focus away without the
// user leaving the box, and committing then would rebuild the list under the open popup.
bool TContextView::eventFilter(QObject* watched, QEvent* event) {
    // The box has the focus; its line edit hears of it only through the box.
    if ((watched == m_markBox || watched == m_markBox->lineEdit()) &&
        event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        commitMarkBox();
    return QWidget::eventFilter(watched, event);
}

// Colours go through the palette and the font through the document's default font; applyFormats
// then reapplies line height, text colour and highlights, which setLook would otherwise leave
// stale.
void TContextView::setLook(const TLook& look) {
    m_look = look;
    QPalette pal = m_text->palette();
    pal.setColor(QPalette::Base, look.background);
    pal.setColor(QPalette::Text, look.text);
    m_text->setPalette(pal);
    m_text->document()->setDefaultFont(look.font);
    applyFormats();
}

// The values are read before setLook, whose reformatting may move the caret and the scroll bar.
void TContextView::setFontSize(int size) {
    TLook look = m_look;
    look.font.setPointSize(size);
    // The caret stays where it was.
    const int caret = m_text->textCursor().position();
    const int scroll = m_text->verticalScrollBar()->value();
    setLook(look);
    QTextCursor c = m_text->textCursor();
    // Clamped to the decoded text's length so the restored caret never lies past the document's
    // end.
    c.setPosition(std::min(caret, static_cast<int>(m_decoded.text().size())));
    m_text->setTextCursor(c);
    // The old scroll value is restored as it stands, not scaled to the new font size.
    m_text->verticalScrollBar()->setValue(scroll);
}

// Only the check marks are updated; no refresh is emitted, so code that calls this sets the state
// silently.
void TContextView::setScope(int scope) {
    m_scope = scope;
    for (std::size_t i = 0; i < m_scopeActions.size(); ++i)
        m_scopeActions[i]->setChecked(kContextScopes[i] == scope);
}

// Returns nullptr for a scope value that is not in kContextScopes.
QAction* TContextView::scopeAction(int scope) const {
    for (std::size_t i = 0; i < m_scopeActions.size(); ++i)
        if (kContextScopes[i] == scope) return m_scopeActions[i];
    return nullptr;
}

QAction* TContextView::toolBarPositionAction(TToolBarPosition position) const {
    return m_positionActions[static_cast<std::size_t>(position)];
}

void TContextView::setToolBarPosition(TToolBarPosition position) {
    m_toolBarPosition = position;
    m_positionActions[static_cast<std::size_t>(position)]->setChecked(true);
    // The toolbar is removed first so it is inserted once: at index 0 for Top, at the end
    // otherwise.
    m_layout->removeWidget(m_toolBar);
    if (position == TToolBarPosition::Top) {
        m_layout->insertWidget(0, m_toolBar);
    } else {
        m_layout->addWidget(m_toolBar);
    }
    // Hide keeps the toolbar in the layout at the bottom and only makes it invisible.
    m_toolBar->setVisible(position != TToolBarPosition::Hide);
}

// `first` enables First and Previous; `last` enables Next and Last.
void TContextView::setNavigationEnabled(bool first, bool last) {
    m_first->setEnabled(first);
    m_previous->setEnabled(first);
    m_next->setEnabled(last);
    m_last->setEnabled(last);
}

void TContextView::setLayoutButtons(bool upEnabled, bool downEnabled) {
    m_up->setEnabled(upEnabled);
    m_down->setEnabled(downEnabled);
}

// Decoding an empty byte string in the current encoding makes every position and byte lookup act
// on empty text until the next showBlock.
void TContextView::clear() {
    m_block = TContextBlock();
    m_decoded.decode({}, m_encoding);
    m_marks.clear();
    m_text->clear();
}

// Committing also refreshes when the text is unchanged or empty; empty text later makes showBlock
// mark nothing.
void TContextView::commitMarkBox() {
    const QString text = m_markBox->currentText();
    m_history.add(text.toStdString());
    // Signals stay blocked while the list is rebuilt, so clear and addItem neither fire activated
    // (which would re-enter this method) nor reach other listeners.
    const QSignalBlocker block(m_markBox);
    m_markBox->clear();
    for (const std::string& entry : m_history.entries())
        m_markBox->addItem(QString::fromStdString(entry));
    // clear() emptied the edit text, so the typed string is put back after the history items.
    m_markBox->setEditText(text);
    emit refreshRequested();
}

void TContextView::setJapaneseWords(bool on) {
    m_marker->setJapaneseWords(on);
}

// Byte spans (keyword, secondary, marks) all index m_block.text; m_decoded converts them to
// character positions for the pane.
void TContextView::showBlock(TContextBlock block, TTextEncoding encoding) {
    m_block = std::move(block);
    m_encoding = encoding;
    m_decoded.decode(m_block.text, encoding);
    const QString markString = m_markBox->currentText();
    // The mark string is typed into the text shown: bytes and reading of its encoding (the
    // document's).
    m_marker->setTextEncoding(encoding == TTextEncoding::Latin1 || encoding == TTextEncoding::Utf8
                                  ? encoding
                                  : TTextEncoding::ShiftJIS);
    // The mark string is encoded in the document's encoding so its bytes can be matched against
    // m_block.text.
    m_marks = markString.isEmpty()
                  ? std::vector<TSpan>{}
                  : m_marker->markSpans(fromQString(markString, encoding), m_block.text);

    // Rebuilt while frozen: the new text shows only with its highlights and its scroll.
    m_text->setUpdatesEnabled(false);
    // setPlainText resets all formatting, so applyFormats must follow it.
    m_text->setPlainText(m_decoded.text());
    applyFormats();
    QTextCursor caret(m_text->document());
    // The caret goes to the keyword's character position, and scrollToKeyword uses that caret to
    // place the view.
    caret.setPosition(m_decoded.position(m_block.keywordOffset));
    m_text->setTextCursor(caret);
    scrollToKeyword();
    m_text->setUpdatesEnabled(true);
}

void TContextView::applyFormats() {
    QTextDocument* doc = m_text->document();
    // Returns at once on an empty document (before the first block, or after clear), where there
    // is nothing to format.
    if (doc->isEmpty()) return;
    // Everything is first reset to normal weight and text colour with a fixed line height, so the
    // previous block's highlights do not carry over.
    QTextCursor all(doc);
    all.select(QTextCursor::Document);
    QTextBlockFormat line;
    line.setLineHeight(m_look.lineSpace, QTextBlockFormat::FixedHeight);
    all.mergeBlockFormat(line);
    QTextCharFormat plain;
    plain.setFontWeight(QFont::Normal);
    plain.setForeground(m_look.text);
    all.setCharFormat(plain);

    // Empty or inverted ranges are skipped; the {0,0} returned for a missing keyword or secondary
    // keyword therefore formats nothing.
    auto format = [&](std::pair<int, int> range, const QTextCharFormat& f) {
        if (range.second <= range.first) return;
        QTextCursor c(doc);
        c.setPosition(range.first);
        c.setPosition(range.second, QTextCursor::KeepAnchor);
        c.mergeCharFormat(f);
    };
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    for (const auto& m : markRanges())
        format(m, bold);
    format(secondaryRange(), bold);
    // The keyword is formatted last so its colour and weight win where it overlaps a mark or the
    // secondary keyword.
    QTextCharFormat keyword = bold;
    keyword.setForeground(m_look.keyword);
    format(keywordRange(), keyword);
}

// Start is the character at the first byte and end is the character position after the last byte,
// so a multi-byte character is covered whole.
std::pair<int, int> TContextView::keywordRange() const {
    if (m_block.keyword.empty()) return {0, 0};
    return {m_decoded.position(m_block.keyword.start),
            m_decoded.endPosition(m_block.keyword.end())};
}

std::pair<int, int> TContextView::secondaryRange() const {
    if (m_block.secondary.empty()) return {0, 0};
    return {m_decoded.position(m_block.secondary.start),
            m_decoded.endPosition(m_block.secondary.end())};
}

std::vector<std::pair<int, int>> TContextView::markRanges() const {
    std::vector<std::pair<int, int>> out;
    for (const TSpan& s : m_marks)
        if (!s.empty())
            out.emplace_back(m_decoded.position(s.start), m_decoded.endPosition(s.end()));
    return out;
}

// Places the caret's line about half a screen below the top. Example: viewport 300 px, lineSpace
// 20 → 15 visible lines, back 6 → scroll to caretTop − 120.
void TContextView::scrollToKeyword() {
    QTextCursor caret = m_text->textCursor();
    const QTextBlock block = caret.block();
    const QTextLayout* layout = block.layout();
    if (!layout) return;
    QAbstractTextDocumentLayout* docLayout = m_text->document()->documentLayout();
    const QRectF blockRect = docLayout->blockBoundingRect(block);
    const QTextLine line = layout->lineForTextPosition(caret.positionInBlock());
    const qreal caretTop = blockRect.top() + (line.isValid() ? line.y() : 0);
    // Guards against a zero or negative line space, which would divide by zero.
    const int lineSpace = std::max(m_look.lineSpace, 1);
    const int visible = m_text->viewport()->height() / lineSpace;
    // With fewer than 4 visible lines back is 0 and the caret line goes to the top; a negative
    // result is clamped by the scroll bar to its minimum.
    const int back = visible / 2 > 0 ? visible / 2 - 1 : 0;
    m_text->verticalScrollBar()->setValue(static_cast<int>(caretTop) - back * lineSpace);
}

// --- Copy and save ---

std::pair<std::size_t, std::size_t> TContextView::selectedBytes() const {
    // Without a selection, the whole block counts as selected.
    const QTextCursor c = m_text->textCursor();
    if (!c.hasSelection()) return {0, m_block.text.size()};
    return {m_decoded.byteOffset(c.selectionStart()), m_decoded.byteOffset(c.selectionEnd())};
}

std::string TContextView::plainText(bool selectionOnly) const {
    // Without selectionOnly the selection is ignored and every byte of the block is returned.
    if (!selectionOnly) return m_block.text;
    const auto [from, to] = selectedBytes();
    return m_block.text.substr(from, to - from);
}

// Spans are byte offsets in the same order applyFormats uses: marks, then secondary keyword, then
// the keyword, with only the keyword carrying a colour (the look's keyword colour).
std::vector<TRtfSpan> TContextView::rtfSpans() const {
    std::vector<TRtfSpan> spans;
    for (const TSpan& m : m_marks)
        spans.push_back({m.start, m.length, true, std::nullopt});
    if (!m_block.secondary.empty())
        spans.push_back({m_block.secondary.start, m_block.secondary.length, true, std::nullopt});
    if (!m_block.keyword.empty())
        spans.push_back(
            {m_block.keyword.start, m_block.keyword.length, true, rtfColor(m_look.keyword)});
    return spans;
}

std::string TContextView::rtf(bool selectionOnly) const {
    TRtfWriter::TFont font;
    font.name = fromQString(m_look.font.family(), m_encoding);
    // pointSize() is -1 for a font sized in pixels, and RTF then falls back to 9 points.
    font.pointSize = m_look.font.pointSize() > 0 ? m_look.font.pointSize() : 9;
    font.color = rtfColor(m_look.text);
    const TRtfWriter writer(m_encoding, font);
    if (!selectionOnly) return writer.write(m_block.text, rtfSpans());
    // For a selection, the bytes and the spans are cut to the same window, and clipSpans drops or
    // trims spans outside it.
    const auto [from, to] = selectedBytes();
    return writer.write(std::string_view(m_block.text).substr(from, to - from),
                        TRtfWriter::clipSpans(rtfSpans(), from, to - from));
}

void TContextView::putOnClipboard(const std::string& rtf, const QString& plain) {
    auto data = std::make_unique<QMimeData>();
    // An empty RTF string means plain text only; no RTF format is offered.
    if (!rtf.empty()) data->setData(QStringLiteral("text/rtf"), QByteArray::fromStdString(rtf));
    data->setText(plain);
    // The clipboard takes ownership of the mime data, so the unique_ptr releases it rather than
    // deleting it.
    QApplication::clipboard()->setMimeData(data.release());  // the clipboard owns it
}

void TContextView::copyAllRich() {
    // The whole block is copied even when text is selected.
    putOnClipboard(rtf(false), toQString(m_block.text, m_encoding));
}

// Copies the selection's bytes when there is a selection, the whole block otherwise, decoded for
// the clipboard.
void TContextView::copyPlain() {
    putOnClipboard({}, toQString(plainText(m_text->textCursor().hasSelection()), m_encoding));
}

void TContextView::copyRtf() {
    const bool selection = m_text->textCursor().hasSelection();
    putOnClipboard(rtf(selection), toQString(plainText(selection), m_encoding));
}

// The bytes are written unchanged: binary mode avoids newline translation and trunc replaces an
// existing file. A cancelled dialog writes nothing.
void TContextView::saveBytes(const std::string& bytes, bool rtfFilter) {
    const std::vector<TFileFilter> filters =
        rtfFilter ? std::vector<TFileFilter>{{"RTF File (*.rtf)", "*.RTF"}, {"All (*.*)", "*.*"}}
                  : std::vector<TFileFilter>{{"Plain Text (*.txt)", "*.TXT"}, {"All (*.*)", "*.*"}};
    const auto name = m_prompter.saveFileName("Save As", "", filters);
    if (!name) return;
    std::ofstream out(std::filesystem::path(*name), std::ios::binary | std::ios::trunc);
    if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Reached when the file could not be opened or the write failed; both leave the stream failed.
    if (!out) m_prompter.inform(kCaption, "Cannot write file " + *name, TMsgKind::Error);
}

// Saves the block's raw bytes, ignoring any selection.
void TContextView::savePlain() {
    saveBytes(m_block.text, false);
}

// Saves the whole block as RTF, ignoring any selection.
void TContextView::saveRtf() {
    saveBytes(rtf(false), true);
}

}  // namespace corvex
