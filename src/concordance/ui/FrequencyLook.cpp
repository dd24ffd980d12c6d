/*
 * Turns the FrequencyView settings into a TFrequencyLook, paints frequency cells with it, and
 * builds the grid that uses both. fromSettings reads each font and colour. The delegate keeps its
 * own copy of a look and swaps in the highlight colours for selected or focused cells.
 * makeFrequencyGrid sets up a read-only table view that selects whole rows and installs a new
 * delegate; the caller then gives that delegate a look through setLook.
 */
#include "concordance/ui/FrequencyLook.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QTableView>

#include "common/ui/QtColor.h"
#include "shell/Settings.h"

namespace corvex {

namespace {

// A size of zero or less falls back to 8 points: 0 gives an 8-point font, while 11 stays 11.
QFont fontOf(const std::string& name, int size) {
    return QFont(QString::fromStdString(name), size > 0 ? size : 8);
}

}  // namespace

TFrequencyLook TFrequencyLook::fromSettings(const TSettings& s) {
    TFrequencyLook l;
    l.wordFont = fontOf(s.frequencyViewWordFontName, s.frequencyViewWordFontSize);
    l.wordText = toQColor(s.frequencyViewWordFontColor);
    l.wordBackground = toQColor(s.frequencyViewWordBackgroundColor);
    l.countFont = fontOf(s.frequencyViewCountFontName, s.frequencyViewCountFontSize);
    l.countText = toQColor(s.frequencyViewCountFontColor);
    l.countBackground = toQColor(s.frequencyViewCountBackgroundColor);
    l.highlightText = toQColor(s.frequencyViewHighlightFontColor);
    l.highlightBackground = toQColor(s.frequencyViewHighlightBackgroundColor);
    l.excludedText = toQColor(s.frequencyViewExcludedWordFontColor);
    l.excludedBackground = toQColor(s.frequencyViewExcludedWordBackgroundColor);
    l.includedText = toQColor(s.frequencyViewIncludedWordFontColor);
    l.includedBackground = toQColor(s.frequencyViewIncludedWordBackgroundColor);
    return l;
}

void TFrequencyCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    // The copy is filled by initStyleOption, so the model's font, colours and alignment are
    // already in it when the highlight overrides them.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (opt.state & (QStyle::State_Selected | QStyle::State_HasFocus)) {
        // The style would paint its own highlight over the settings' colours.
        opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        opt.backgroundBrush = m_look.highlightBackground;
        opt.palette.setColor(QPalette::Text, m_look.highlightText);
        opt.palette.setColor(QPalette::WindowText, m_look.highlightText);
        // Bold is set only on this copy, so cells that are not highlighted keep the model's font.
        opt.font.setBold(true);
    }
    const QWidget* widget = option.widget;
    // When the option carries no widget, the application's style is used instead.
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}

QTableView* makeFrequencyGrid(QWidget* parent, const char* objectName, QAbstractItemModel* model,
                              int countColumn, int stretched,
                              std::initializer_list<std::pair<int, int>> widths,
                              TFrequencyCellDelegate*& delegate) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(objectName);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSortingEnabled(false);  // the owner's own header clicks sort
    grid->setWordWrap(false);
    grid->setShowGrid(false);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    grid->verticalHeader()->hide();
    // Fixed rows all take the header's default section size, which the owner can set to match its
    // fonts.
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* header = grid->horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setSortIndicatorShown(true);
    // Sorting is disabled, so the indicator is only a display; the owner's click handler has to
    // move it when it sorts.
    header->setSortIndicator(countColumn, Qt::DescendingOrder);
    header->setStretchLastSection(false);
    // Columns not listed in widths keep the header's default size; the stretched column then takes
    // whatever width is left.
    for (const auto& [column, width] : widths)
        header->resizeSection(column, width);
    header->setSectionResizeMode(stretched, QHeaderView::Stretch);
    // The delegate is parented to `parent`, not to the grid, and is handed back through the
    // reference so that the caller can give it a look.
    delegate = new TFrequencyCellDelegate(parent);
    grid->setItemDelegate(delegate);
    return grid;
}

}  // namespace corvex
