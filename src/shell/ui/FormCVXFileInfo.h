#pragma once

#include <QDialog>
#include <QStyledItemDelegate>

class QPushButton;
class QTreeWidget;

namespace corvex {

class TDocumentInfo;
class TDocumentState;
class TSettingsStore;

// The document information dialog: the data module's tree of sections and entries in two
// columns, with "&Copy" (the tree as text to the clipboard) and "&Close". It is created at
// start and kept for the whole run; each showing reads the tree afresh.
class TFormCVXFileInfo : public QDialog {
    Q_OBJECT
  public:
    static constexpr const char* kCaption = "CVX File Info";
    // The tree's background and the value cells of sections: 15653851 (0x00BBGGRR).
    static constexpr unsigned kSectionColor = 15653851;

    TFormCVXFileInfo(TDocumentState& document, const TSettingsStore& settings,
                     QWidget* parent = nullptr);

    QTreeWidget* tree() const { return TreeList; }
    // Fills the tree from the document information, expands it and collapses "Secondary
    // Keyword" when it is not assigned.
    void refresh();

  public slots:
    void ButtonCopyClick();
    void ButtonCloseClick();

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void expandForShow();
    // The document information as UTF-8 for the screen and the clipboard.
    TDocumentInfo shownInfo() const;

    TDocumentState& m_doc;
    const TSettingsStore& m_settings;
    QTreeWidget* TreeList = nullptr;
    QPushButton* ButtonCopy = nullptr;
    QPushButton* ButtonClose = nullptr;
};

// Draws value cells of entries white and of sections in the section colour; a selected or
// focused cell has black text.
class TCVXFileInfoDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// 0x00BBGGRR as a colour.
QColor colorFromBgr(unsigned bgr);

}  // namespace corvex
