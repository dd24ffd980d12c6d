/*
 * Shows the document information as a two-column tree in a fixed-size modal dialog. Each show
 * rebuilds the tree from the document state through shownInfo, converted for display, and then
 * recentres the dialog on its screen. expandForShow opens every row except an unassigned
 * "Secondary Keyword" section, and it runs again whenever the dialog becomes active. Copy puts the
 * same shown information on the clipboard as text. The delegate fills section value cells in the
 * section colour and entry value cells in white, and keeps selected text black.
 */
#include "shell/ui/FormCVXFileInfo.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

#include "shell/DocumentState.h"
#include "shell/SettingsStore.h"
#include "shell/TextRecord.h"

namespace corvex {

namespace {

// The column 0 and column 1 texts of the top-level row to collapse; both must match exactly.
constexpr const char* kSecondary = "Secondary Keyword";
constexpr const char* kNotAssigned = "(Not Assigned)";

// Maps a node's image index to a standard style icon; unlisted indexes, such as 2 or 4, give no
// icon.
QIcon iconFor(const QStyle* style, int imageIndex) {
    switch (imageIndex) {
        case 0:
            return style->standardIcon(QStyle::SP_FileDialogDetailedView);
        case 1:
            return style->standardIcon(QStyle::SP_DirIcon);
        case 3:
            return style->standardIcon(QStyle::SP_FileDialogContentsView);
        case 5:
            return style->standardIcon(QStyle::SP_FileDialogInfoView);
        default:
            return {};
    }
}

}  // namespace

// The low byte is red, the next is green and the next is blue; the top byte is ignored. For
// example, 0x00332211 gives red 0x11, green 0x22 and blue 0x33.
QColor colorFromBgr(unsigned bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

void TCVXFileInfoDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    // Top-level items have an invalid parent index, so they are the sections.
    const bool isSection = !index.parent().isValid();
    // Only the value column is filled; column 0 shows the tree's palette base.
    if (index.column() == 1)
        painter->fillRect(opt.rect, isSection ? colorFromBgr(TFormCVXFileInfo::kSectionColor)
                                              : QColor(Qt::white));
    // Selected or focused cells keep black text instead of the style's highlight text colour.
    if (opt.state & (QStyle::State_Selected | QStyle::State_HasFocus)) {
        opt.palette.setColor(QPalette::HighlightedText, Qt::black);
        opt.palette.setColor(QPalette::Text, Qt::black);
    }
    QStyledItemDelegate::paint(painter, opt, index);
}

TFormCVXFileInfo::TFormCVXFileInfo(TDocumentState& document, const TSettingsStore& settings,
                                   QWidget* parent)
    : QDialog(parent), m_doc(document), m_settings(settings) {
    setObjectName("FormCVXFileInfo");
    setWindowTitle(kCaption);
    setModal(true);

    TreeList = new QTreeWidget(this);
    TreeList->setObjectName("TreeList");
    TreeList->setColumnCount(2);
    TreeList->setHeaderLabels({QStringLiteral("Section"), QStringLiteral("Value")});
    TreeList->setHeaderHidden(true);
    TreeList->setRootIsDecorated(true);
    TreeList->setItemDelegate(new TCVXFileInfoDelegate(TreeList));
    // Column 0 is fixed at 190 pixels; the value column takes the rest of the width.
    TreeList->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    TreeList->header()->resizeSection(0, 190);
    TreeList->header()->setStretchLastSection(true);
    QPalette pal = TreeList->palette();
    // The base is the section colour, so column 0 and the empty area below the rows show it.
    pal.setColor(QPalette::Base, colorFromBgr(kSectionColor));
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::HighlightedText, Qt::black);
    TreeList->setPalette(pal);

    ButtonCopy = new QPushButton(QStringLiteral("&Copy"), this);
    ButtonCopy->setObjectName("ButtonCopy");
    ButtonClose = new QPushButton(QStringLiteral("&Close"), this);
    ButtonClose->setObjectName("ButtonClose");
    ButtonClose->setDefault(true);
    connect(ButtonCopy, &QPushButton::clicked, this, &TFormCVXFileInfo::ButtonCopyClick);
    connect(ButtonClose, &QPushButton::clicked, this, &TFormCVXFileInfo::ButtonCloseClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonCopy);
    buttons->addWidget(ButtonClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TreeList);
    layout->addLayout(buttons);
    // Fixed size; showEvent recentres it on every show.
    setFixedSize(460, 420);
}

TDocumentInfo TFormCVXFileInfo::shownInfo() const {
    // The texts in the document's encoding, file-system names as they are.
    return documentInfoShown(m_doc.documentInfo(), m_doc.textEncoding(m_settings.textEncoding()));
}

void TFormCVXFileInfo::refresh() {
    TreeList->clear();
    const QStyle* st = style();
    // Files hold sections and entries; deeper nodes (read trees are at most 256 deep) are shown
    // all the same.
    std::function<void(QTreeWidgetItem*, const TTreeNode&)> add;
    // Recursive through the std::function captured by reference, which is why it is declared
    // before it is assigned. Each node becomes one item, with value(0) and value(1) as its two
    // texts and its children below it.
    add = [&](QTreeWidgetItem* parent, const TTreeNode& node) {
        const QStringList texts = {QString::fromStdString(node.value(0)),
                                   QString::fromStdString(node.value(1))};
        auto* item =
            parent ? new QTreeWidgetItem(parent, texts) : new QTreeWidgetItem(TreeList, texts);
        item->setIcon(0, iconFor(st, node.imageIndex));
        for (const TTreeNode& child : node.children)
            add(item, child);
    };
    const TDocumentInfo shown = shownInfo();
    for (const TTreeNode& section : shown.tree())
        add(nullptr, section);
    expandForShow();
}

void TFormCVXFileInfo::expandForShow() {
    // Everything is expanded first; then only a matching top-level row is collapsed, and deeper
    // rows with the same texts stay open.
    TreeList->expandAll();
    for (int i = 0; i < TreeList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = TreeList->topLevelItem(i);
        if (item->text(0) == QLatin1String(kSecondary) &&
            item->text(1) == QLatin1String(kNotAssigned))
            item->setExpanded(false);
    }
}

void TFormCVXFileInfo::showEvent(QShowEvent* event) {
    refresh();
    // screen() can be null; the dialog then keeps its position.
    if (const QScreen* screen = this->screen()) {
        const QRect r = screen->availableGeometry();
        // Centre of the available area minus half the size. For example, a 460 by 420 dialog on a
        // 1920 by 1040 area at the origin goes to (729, 309), since QRect::center gives (959,
        // 519).
        move(r.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
}

void TFormCVXFileInfo::changeEvent(QEvent* event) {
    // Each return to the window re-applies the expansion without rebuilding, which reopens rows
    // the user had collapsed.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) expandForShow();
    QDialog::changeEvent(event);
}

void TFormCVXFileInfo::ButtonCopyClick() {
    // Reads the information afresh at click time, in the same display form the tree uses.
    QApplication::clipboard()->setText(QString::fromStdString(shownInfo().copyText()));
}

void TFormCVXFileInfo::ButtonCloseClick() {
    // accept hides the dialog; the object stays for the next showing.
    accept();
}

}  // namespace corvex
