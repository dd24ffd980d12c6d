#include "concordance/ui/FrequencyLook.h"

#include <QApplication>
#include <QPainter>

#include "common/ui/QtColor.h"
#include "shell/Settings.h"

namespace corvex {

namespace {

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
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (opt.state & (QStyle::State_Selected | QStyle::State_HasFocus)) {
        // The style would paint its own highlight over the settings' colours.
        opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        opt.backgroundBrush = m_look.highlightBackground;
        opt.palette.setColor(QPalette::Text, m_look.highlightText);
        opt.palette.setColor(QPalette::WindowText, m_look.highlightText);
        opt.font.setBold(true);
    }
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}

}  // namespace corvex
