/*
 * Shows a TQueryDefinition as one indented frame per row inside a scroll area, with the add and
 * delete buttons below it. Any change to the tree's shape goes to the definition first; rebuild()
 * then discards the row frames and makes them again from walk(), redoes the Tab order and marks
 * the current row again. An edit inside a row writes straight into the definition row found by its
 * path, with no rebuild. m_current is the current row's path: clicks, focus changes and
 * setCurrentPath keep it, and it falls back to the empty path, the root's, when its row is gone.
 * Values are stored as bytes of m_valuesEncoding and shown through encoding().
 */
#include "analysis/ui/QueryBuilder.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "analysis/QueryStructure.h"
#include "common/ui/QtText.h"

namespace corvex {

namespace {

// Each bracket level adds this to a row's left margin: a row whose path has two steps starts 4 + 2
// × 24 = 52 pixels in.
constexpr int kIndent = 24;  // pixels per bracket level

// A row's frame: a click on it makes the row current.
class TRowFrame : public QFrame {
  public:
    TRowFrame(std::function<void()> pressed, QWidget* parent)
        : QFrame(parent), m_pressed(std::move(pressed)) {}

  protected:
    // The callback runs before QFrame's own handling. A press taken by one of the row's controls
    // does not reach the frame; that row becomes current through the focus change instead.
    void mousePressEvent(QMouseEvent* event) override {
        m_pressed();
        QFrame::mousePressEvent(event);
    }

  private:
    std::function<void()> m_pressed;
};

// The text before and after the "@" of a builder text.
QString textBefore(const char* text) {
    const QString t = QString::fromUtf8(text);
    // With no '@', indexOf gives -1 and left(-1) keeps the whole text. For kBracketText the part
    // before is empty, so makeRow adds no leading label.
    return t.left(t.indexOf('@')).trimmed();
}
QString textAfter(const char* text) {
    const QString t = QString::fromUtf8(text);
    // With no '@', mid(0) also keeps the whole text, so that text would show on both sides of the
    // box.
    return t.mid(t.indexOf('@') + 1).trimmed();
}

// The fields under their group names; a group name cannot be chosen.
void fillFields(QComboBox* box) {
    // The model is parented to the box, so it goes away with the box; setModel at the end puts it
    // in place of the box's own model.
    auto* model = new QStandardItemModel(box);
    std::string group;
    for (const TQueryField& f : TQueryStructure::fields()) {
        // A header goes in whenever a field's group differs from the previous field's. The fields
        // of one group must therefore come together to share a header, and a first field with an
        // empty group gets no header.
        if (f.group != group) {
            group = f.group;
            auto* header = new QStandardItem(QString::fromStdString(group));
            QFont bold = header->font();
            bold.setBold(true);
            header->setFont(bold);
            // A header is neither selectable nor enabled, and its -1 in UserRole marks it as no
            // field; the field box's handler ignores ids below zero.
            header->setFlags(Qt::NoItemFlags);
            header->setData(-1, Qt::UserRole);
            model->appendRow(header);
        }
        auto* item = new QStandardItem(QString::fromStdString(f.caption));
        item->setData(f.id, Qt::UserRole);
        item->setToolTip(QString::fromStdString(f.group + ": " + f.caption));
        model->appendRow(item);
    }
    box->setModel(model);
}

}  // namespace

TQueryBuilder::TQueryBuilder(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("QueryBuilder"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::StyledPanel);
    m_rowArea = new QWidget(m_scroll);
    m_rowArea->setObjectName(QStringLiteral("QueryRows"));
    m_rowLayout = new QVBoxLayout(m_rowArea);
    m_rowLayout->setContentsMargins(2, 2, 2, 2);
    m_rowLayout->setSpacing(0);
    // The trailing stretch keeps the rows packed at the top; rebuild inserts each row before it.
    m_rowLayout->addStretch(1);
    m_scroll->setWidget(m_rowArea);
    layout->addWidget(m_scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    auto button = [&](const char* text, const char* name) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromUtf8(name));
        b->setFlat(true);
        buttons->addWidget(b);
        return b;
    };
    m_addBracket = button(kAddBracketText, "ButtonAddBracket");
    m_addCondition = button(kAddConditionText, "ButtonAddCondition");
    m_deleteRow = button(kDeleteRowText, "ButtonDeleteRow");
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(m_addBracket, &QPushButton::clicked, this, [this] { addBracket(); });
    connect(m_addCondition, &QPushButton::clicked, this, [this] { addCondition(); });
    connect(m_deleteRow, &QPushButton::clicked, this, [this] { deleteCurrentRow(); });
    // Focus is watched across the whole application, so tabbing into any control of a row makes
    // that row current.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { onFocusChanged(now); });
    // Makes the rows of the default-constructed definition before any definition is set.
    rebuild();
}

// The values are not recoded here: their bytes are taken to be of the new source's encoding, and
// the rebuild shows them through it.
void TQueryBuilder::setEncodingSource(TEncodingSource source) {
    m_encodingSource = std::move(source);
    m_valuesEncoding = encoding();
    rebuild();
}

namespace {

// Turns a row's values and captions, and those of every row under a bracket, from bytes of one
// encoding into bytes of another via the text they show. The flag is only ever set, never cleared,
// so the caller must start it at false.
void recode(TQueryRow& row, TTextEncoding from, TTextEncoding to, bool& changed) {
    const auto one = [&](std::string& bytes) {
        std::string now = fromQString(toQString(bytes, from), to);
        // Equal bytes are left alone, so a value that reads the same in both encodings does not
        // count as a change.
        if (now == bytes) return;
        bytes = std::move(now);
        changed = true;
    };
    // A bracket has no values of its own; only the rows under it are recoded.
    if (row.isGroup) {
        for (TQueryRow& r : row.rows)
            recode(r, from, to, changed);
        return;
    }
    one(row.value1);
    one(row.value2);
    if (row.caption1) one(*row.caption1);
    if (row.caption2) one(*row.caption2);
}

}  // namespace

void TQueryBuilder::followEncoding() {
    const TTextEncoding now = encoding();
    if (now == m_valuesEncoding) return;
    bool changed = false;
    recode(m_definition.root(), m_valuesEncoding, now, changed);
    // The new encoding is recorded even when no byte changed, so the next call compares against
    // it.
    m_valuesEncoding = now;
    // The rows show the same text: they stay as they are, an edit in progress too.
    if (changed) emit definitionChanged();
}

// Without a source, every value is handled as Auto.
TTextEncoding TQueryBuilder::encoding() const {
    return m_encodingSource ? m_encodingSource() : TTextEncoding::Auto;
}

// m_current is emptied before the rebuild so that no path from the old tree stays current.
// definitionChanged is not emitted here.
void TQueryBuilder::setDefinition(TQueryDefinition definition) {
    m_definition = std::move(definition);
    m_valuesEncoding = encoding();
    m_current = {};
    rebuild();
}

void TQueryBuilder::setDefinitionText(std::string_view text) {
    // If parse throws, setDefinition is never reached, and the builder keeps its definition and
    // its rows.
    setDefinition(TQueryDefinition::parse(text));
}

void TQueryBuilder::clear() {
    setDefinition(TQueryDefinition());
}

void TQueryBuilder::edited() {
    emit definitionChanged();
}

void TQueryBuilder::addBracket() {
    // The definition places the new row relative to m_current and returns its path. The rows are
    // rebuilt before setCurrentPath because that method looks the path up in m_rows.
    const TRowPath path = m_definition.addBracket(m_current);
    rebuild();
    setCurrentPath(path);
    edited();
}

void TQueryBuilder::addCondition() {
    const TRowPath path = m_definition.addCondition(m_current);
    rebuild();
    setCurrentPath(path);
    edited();
}

void TQueryBuilder::deleteCurrentRow() {
    // The empty path is the root's, so the root cannot be deleted.
    if (m_current.empty()) return;
    // The path that deleteRow returns is made current after the rebuild; if no shown row has that
    // path, setCurrentPath falls back to the root.
    const TRowPath path = m_definition.deleteRow(m_current);
    rebuild();
    setCurrentPath(path);
    edited();
}

// A linear search over the shown rows. The empty path always finds the root, which comes first,
// and an unknown path gives -1.
int TQueryBuilder::rowOf(const TRowPath& path) const {
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].path == path) return static_cast<int>(i);
    return -1;
}

QWidget* TQueryBuilder::firstControl(const TRowView& view) const {
    // A bracket's first control is its link box and a condition's is its field box, as makeRow
    // creates them.
    if (view.link) return view.link;
    return view.field;
}

void TQueryBuilder::setCurrentPath(const TRowPath& path) {
    const int row = rowOf(path);
    // An unknown path falls back to the empty path, so the root is marked, but only a shown path
    // gets the focus and is scrolled into view.
    m_current = row < 0 ? TRowPath{} : path;
    markCurrent();
    if (row >= 0) {
        QWidget* control = firstControl(m_rows[static_cast<std::size_t>(row)]);
        control->setFocus(Qt::OtherFocusReason);
        m_scroll->ensureWidgetVisible(m_rows[static_cast<std::size_t>(row)].frame);
    }
}

void TQueryBuilder::onFocusChanged(QWidget* now) {
    if (!now) return;
    for (const TRowView& v : m_rows) {
        // The row whose frame is or contains the newly focused widget becomes current. Focus
        // outside every row leaves m_current unchanged, and the rows are marked again only when
        // the path differs.
        if (v.frame == now || v.frame->isAncestorOf(now)) {
            if (v.path != m_current) {
                m_current = v.path;
                markCurrent();
            }
            return;
        }
    }
}

void TQueryBuilder::markCurrent() {
    for (const TRowView& v : m_rows) {
        // The current row is boxed and filled and every other row is cleared, so this must run
        // after any change to m_current or m_rows. With the empty path the root is boxed and the
        // delete button is off.
        const bool current = v.path == m_current;
        v.frame->setFrameShape(current ? QFrame::Box : QFrame::NoFrame);
        v.frame->setBackgroundRole(current ? QPalette::AlternateBase : QPalette::Window);
        v.frame->setAutoFillBackground(current);
    }
    m_deleteRow->setEnabled(!m_current.empty());
}

void TQueryBuilder::applyLook(const QFont& font, const QColor& fontColor,
                              const QColor& background) {
    // Font and palette are set on the row area, so each row frame inherits them; rowsChanged
    // follows because a new font can change wantedHeight.
    m_rowArea->setFont(font);
    QPalette p = m_rowArea->palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, fontColor);
    m_rowArea->setPalette(p);
    m_rowArea->setAutoFillBackground(true);
    emit rowsChanged();
}

int TQueryBuilder::wantedHeight() const {
    // Invalidating drops the layout's cached size hint, so rows added since the last layout pass
    // are counted.
    m_rowLayout->invalidate();
    const QMargins margins = layout()->contentsMargins();
    // Adds the rows' hint, the scroll area's frame on both sides, the spacing above the buttons,
    // one button's height and the outer margins. For example, rows 120 with a frame width of 1,
    // spacing 2, a button of 24 and zero margins gives 120 + 2 + 2 + 24 = 148.
    return m_rowLayout->sizeHint().height() + 2 * m_scroll->frameWidth() + layout()->spacing() +
           m_addBracket->sizeHint().height() + margins.top() + margins.bottom();
}

void TQueryBuilder::rebuild() {
    for (TRowView& v : m_rows) {
        m_rowLayout->removeWidget(v.frame);
        v.frame->hide();
        // The old frames leave the layout and are hidden at once. deleteLater defers their
        // destruction to the event loop, so a frame whose control is still on the call stack is
        // not destroyed under it.
        v.frame->deleteLater();
    }
    m_rows.clear();
    int at = 0;
    // walk() yields the rows in display order, root first; at places each one before the trailing
    // stretch.
    for (const auto& visit : m_definition.walk()) {
        TRowView view = makeRow(visit.path, *visit.row);
        m_rowLayout->insertWidget(at++, view.frame);
        view.frame->show();  // now, so that it can take the focus at once
        m_rows.push_back(view);
    }
    // Tab follows the rows in order, then the buttons.
    QWidget* previous = nullptr;
    for (const TRowView& v : m_rows) {
        for (QWidget* w : {static_cast<QWidget*>(v.link), static_cast<QWidget*>(v.field),
                           static_cast<QWidget*>(v.op), static_cast<QWidget*>(v.value1),
                           static_cast<QWidget*>(v.value2)}) {
            // Null members are skipped: a bracket row has only its link box, and a condition row
            // has no link box.
            if (!w) continue;
            if (previous) setTabOrder(previous, w);
            previous = w;
        }
    }
    // A current path that no longer names a shown row falls back to the root's empty path.
    if (rowOf(m_current) < 0) m_current = {};
    markCurrent();
    emit rowsChanged();
}

// Each handler captures the row's path rather than a pointer into the definition, and looks the
// row up with rowAt each time it runs; a null result skips the edit.
TQueryBuilder::TRowView TQueryBuilder::makeRow(const TRowPath& path, const TQueryRow& row) {
    TRowView view;
    view.path = path;
    auto* frame = new TRowFrame([this, path] { setCurrentPath(path); }, m_rowArea);
    view.frame = frame;
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(4 + kIndent * static_cast<int>(path.size()), 2, 4, 2);
    layout->setSpacing(4);

    if (row.isGroup) {
        // Only the root has an empty path, so only the root shows the longer sentence.
        const char* text = path.empty() ? kRootText : kBracketText;
        const QString before = textBefore(text);
        if (!before.isEmpty()) layout->addWidget(new QLabel(before, frame));
        view.link = new QComboBox(frame);
        view.link->setObjectName(QStringLiteral("LinkBox"));
        for (TLinkType link : {TLinkType::All, TLinkType::Any, TLinkType::None, TLinkType::NotAll})
            view.link->addItem(QString::fromUtf8(linkWord(link)), static_cast<int>(link));
        // The link's numeric value is used as the index, so this picks the right item only while
        // the items above are added in the enum's order.
        view.link->setCurrentIndex(static_cast<int>(row.link));
        layout->addWidget(view.link);
        layout->addWidget(new QLabel(textAfter(text), frame));
        layout->addStretch(1);
        // activated fires on a user's choice and not on setCurrentIndex, so building the row
        // reports no edit; the link is read from the item's data, not from its index.
        connect(view.link, &QComboBox::activated, this, [this, path, box = view.link](int index) {
            if (TQueryRow* r = rowAt(path)) {
                r->link = static_cast<TLinkType>(box->itemData(index).toInt());
                edited();
            }
        });
        return view;
    }

    view.field = new QComboBox(frame);
    view.field->setObjectName(QStringLiteral("FieldBox"));
    fillFields(view.field);
    // findData gives -1 for an id that is not listed, which leaves no field selected.
    view.field->setCurrentIndex(view.field->findData(row.fieldId, Qt::UserRole));
    view.op = new QComboBox(frame);
    view.op->setObjectName(QStringLiteral("OperatorBox"));
    view.value1 = new QLineEdit(frame);
    view.value1->setObjectName(QStringLiteral("Value1"));
    view.value1->setText(toQString(row.value1, encoding()));
    // The and-label and the second box are made for every condition; showValues decides which of
    // them are visible.
    view.andLabel = new QLabel(QStringLiteral("and"), frame);
    view.value2 = new QLineEdit(frame);
    view.value2->setObjectName(QStringLiteral("Value2"));
    view.value2->setText(toQString(row.value2, encoding()));
    layout->addWidget(view.field);
    layout->addWidget(view.op);
    layout->addWidget(view.value1, 2);
    layout->addWidget(view.andLabel);
    layout->addWidget(view.value2, 1);
    layout->addStretch(0);
    fillOperators(view, row);
    showValues(view, row);

    connect(view.field, &QComboBox::activated, this, [this, path, view](int index) {
        TQueryRow* r = rowAt(path);
        const int id = view.field->itemData(index, Qt::UserRole).toInt();
        // A header carries id -1 and is ignored. After setField, the operator list and the value
        // boxes are refilled from the row, since the field decides which operators are offered.
        if (!r || id < 0) return;
        m_definition.setField(*r, id);
        fillOperators(view, *r);
        showValues(view, *r);
        edited();
    });
    connect(view.op, &QComboBox::activated, this, [this, path, view](int index) {
        TQueryRow* r = rowAt(path);
        if (!r) return;
        // Only the value boxes change; the row keeps its widgets and is not rebuilt.
        r->op = static_cast<TQueryOperator>(view.op->itemData(index).toInt());
        showValues(view, *r);
        edited();
    });
    // Makes one handler per box, with n set to 1 or 2 to pick the value and caption.
    // followEncoding runs first so that the stored bytes are in the current encoding before the
    // typed text is converted. textEdited fires only for the user's typing, not for setText.
    auto onValue = [this, path](int n) {
        return [this, path, n](const QString& text) {
            followEncoding();
            TQueryRow* r = rowAt(path);
            if (!r) return;
            std::string bytes = fromQString(text, encoding());
            // A value shown with a caption keeps its caption equal to it.
            std::optional<std::string>& caption = n == 1 ? r->caption1 : r->caption2;
            if (caption) caption = bytes;
            (n == 1 ? r->value1 : r->value2) = std::move(bytes);
            edited();
        };
    };
    connect(view.value1, &QLineEdit::textEdited, this, onValue(1));
    connect(view.value2, &QLineEdit::textEdited, this, onValue(2));
    return view;
}

void TQueryBuilder::fillOperators(const TRowView& view, const TQueryRow& row) {
    // The blocker keeps clear and addItem from emitting the box's index signals while the list is
    // refilled.
    QSignalBlocker block(view.op);
    view.op->clear();
    for (TQueryOperator op : row.field().operators)
        view.op->addItem(QString::fromUtf8(TQueryStructure::info(op).caption),
                         static_cast<int>(op));
    // Selects the row's operator, or nothing when the field does not offer it.
    view.op->setCurrentIndex(view.op->findData(static_cast<int>(row.op)));
}

void TQueryBuilder::showValues(const TRowView& view, const TQueryRow& row) {
    // A count of 0 hides everything, 1 shows the first box, and 2 shows both boxes with the label
    // between them; any higher count shows only the first box.
    const int values = TQueryStructure::info(row.op).valueCount;
    view.value1->setVisible(values >= 1);
    view.andLabel->setVisible(values == 2);
    view.value2->setVisible(values == 2);
}

}  // namespace corvex
