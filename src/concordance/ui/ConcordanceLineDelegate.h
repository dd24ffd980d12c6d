#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QPen>
#include <QRawFont>
#include <QStyledItemDelegate>

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/TextCodec.h"
#include "concordance/LineDrawing.h"
#include "concordance/SortKey.h"
#include "concordance/ui/ByteText.h"

class QAbstractItemView;

namespace corvex {

class TConcordanceModel;
struct THitRow;

// Draws the " Concordance Line" cells: the stored line from byte 101 − P on, the primary
// keyword in bold in its colour at column P, the sort keys' collocates in theirs, the secondary
// keyword underline and the focus rectangle. Every character stands at the column of its first
// byte in the fixed-pitch grid font, so a Shift-JIS pair always fills two columns. The font
// that shows Japanese is sized so that a full-width character is exactly two columns wide:
// Japanese reads as running text (no gap between its characters) and the keyword, the sort
// keys and the context stay in their columns on every row. UTF-8 lines are laid out by
// characters instead: a wide character takes two columns, a combining mark none, and the line
// is placed so that its byte 100 (the keyword's first) lands at column P.
//
// A selected row is drawn on the highlight colour across the whole cell, the bold words too. A
// character whose first byte lies left of the shown part leaves its columns empty, so no sliver
// of it shows at the cell's left edge.
//
// A row's glyphs (line, keyword, the ten collocates) are laid out once and cached by hit ID;
// the rows about to be painted are prepared before the viewport paints, so paint() itself only
// looks them up and draws.
class TConcordanceLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    struct TColors {
        QColor text = Qt::black;
        QColor background = Qt::white;
        QColor primaryKeyword = Qt::red;
        QColor secondaryKeyword = QColor(0, 128, 0);
        std::array<QColor, 3> sortKeys = {QColor(0, 0, 255), QColor(0, 128, 0), Qt::black};
        QColor mark = QColor(128, 0, 128);  // the word-mark underline
    };
    // The marked word of each row by hit ID (the query result's word marks); owned by the
    // caller, which repaints the view when it changes. Null: no word is marked.
    using TWordMarkMap = std::unordered_map<std::int64_t, TWordMarkSpot>;
    void setWordMarks(const TWordMarkMap* marks) { m_wordMarks = marks; }

    TConcordanceLineDelegate(TConcordanceModel& model, QObject* parent = nullptr);
    ~TConcordanceLineDelegate() override;

    // Lays out the rows the view shows before its viewport paints.
    void attach(QAbstractItemView* view);

    void setGridFont(const QFont& font);
    const QFont& gridFont() const { return m_font; }
    // One grid row: the font's height with the insets and the underline.
    int rowHeight() const;
    // x(k): the width of k spaces of the grid font.
    qreal columnWidth() const { return m_cellWidth; }
    // The advance of a full-width character (水) in the font that shows Japanese, regular or
    // bold; 0 without such a font. Two columns.
    qreal fullWidthAdvance(bool bold) const;
    void setColors(const TColors& colors);
    void setKeywordPosition(int position) { m_position = position; }
    void setSortKeys(const std::array<TSortKey, 3>& keys) { m_keys = keys; }
    // The laid-out rows are dropped (a new table, a new encoding).
    void clearCache();

    // Lays out the display rows first..last that are not cached yet.
    void prepareRows(int first, int last);
    std::size_t cachedRows() const { return m_cache.size(); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct TGlyphText {
        std::vector<QGlyphRun> runs;
        int columns = 0;    // the columns the text fills (in Latin-1 and Shift-JIS, its bytes)
        int hitColumn = 0;  // a concordance line: the column of its byte 100, the keyword's
        // Per column: 1 where a character begins (the second column of a pair or of a wide
        // character holds 0).
        std::vector<std::uint8_t> starts;
        // A collocate: the columns its drawing begins left of its cell (a Shift-JIS collocate
        // that begins on a trail byte is drawn from its character's lead byte).
        int lead = 0;
    };
    struct TRowGlyphs {
        TGlyphText line;
        TGlyphText keyword;
        std::array<TGlyphText, 10> collocates;  // 1L … 5L, then 1R … 5R
    };

    const TRowGlyphs& glyphs(const THitRow& hit) const;
    void layout(std::string_view bytes, bool bold, TGlyphText& out) const;
    void layoutCollocate(const THitRow& hit, std::string_view text, std::int64_t startPos,
                         TGlyphText& out) const;
    void drawBold(QPainter* painter, qreal x, qreal top, const TGlyphText& text,
                  const QBrush& background, const QPen& pen) const;

    TConcordanceModel& m_model;
    QFont m_font;
    QFont m_boldFont;
    // Per weight: the grid font, then the font that shows Japanese.
    std::array<QRawFont, 2> m_regular;
    std::array<QRawFont, 2> m_bold;
    qreal m_cellWidth = 8;
    qreal m_ascent = 10;
    int m_fontHeight = 14;
    int m_position = 40;
    std::array<TSortKey, 3> m_keys = {TSortKey::OccurrenceOrder, TSortKey::None, TSortKey::None};

    // Pens and brushes are made when the colours change, not per cell.
    TColors m_colors;
    QPen m_textPen;
    QPen m_keywordPen;
    std::array<QPen, 3> m_sortKeyPens;
    QBrush m_backgroundBrush;
    QBrush m_underlineBrush;
    QBrush m_markBrush;
    const TWordMarkMap* m_wordMarks = nullptr;
    QPen m_focusPen;
    mutable QPen m_highlightPen;

    mutable std::unordered_map<std::int64_t, std::unique_ptr<TRowGlyphs>> m_cache;
    mutable std::vector<TByteChar> m_chars;  // reused while laying out
    static constexpr std::size_t kMaxCachedRows = 4096;
};

}  // namespace corvex
