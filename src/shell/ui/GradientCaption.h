#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

#include <array>

namespace corvex {

// The banner across the top of the main window: a gradient from black with five text items
// that are shown or hidden one by one ("corvex ", the version, " - ", the document name,
// "    updated").
class TGradientCaption : public QWidget {
    Q_OBJECT
public:
    enum TItem { ItemTitle = 0, ItemVersion, ItemDash, ItemDocument, ItemUpdated, kItemCount };

    explicit TGradientCaption(QWidget* parent = nullptr);

    void setItemText(int item, const QString& text);
    QString itemText(int item) const { return m_items[item].text; }
    void setItemVisible(int item, bool visible);
    bool isItemVisible(int item) const { return m_items[item].visible; }
    // The visible items joined, as the window title shows them.
    QString captionText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    struct TCaptionItem {
        QString text;
        QFont font;
        bool visible = true;
    };
    std::array<TCaptionItem, kItemCount> m_items;
};

}  // namespace corvex
