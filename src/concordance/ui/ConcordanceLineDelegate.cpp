#include "concordance/ui/ConcordanceLineDelegate.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "concordance/LineDrawing.h"
#include "concordance/ui/ConcordanceModel.h"
#include "engine/MatchInfo.h"
#include "search/HitRow.h"

namespace corvex {

TConcordanceLineDelegate::TConcordanceLineDelegate(TConcordanceModel& model, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model) {
    QFont font(QStringLiteral("Courier New"), 9);
    font.setStyleHint(QFont::TypeWriter);
    setGridFont(font);
    setColors(TColors());
    m_focusPen = QPen(Qt::black, 1, Qt::DotLine);
    // Rows of another table may carry the same IDs.
    connect(&model, &QAbstractItemModel::modelReset, this, [this] { clearCache(); });
}

TConcordanceLineDelegate::~TConcordanceLineDelegate() = default;

void TConcordanceLineDelegate::attach(QAbstractItemView* view) {
    view->viewport()->installEventFilter(this);
}

namespace {

// A character every font that shows Japanese draws at its full width (水).
constexpr char16_t kFullWidthProbe = 0x6C34;

// The font's advance of the character, 0 when it has no glyph for it.
qreal advanceOf(const QRawFont& font, char16_t ch) {
    if (!font.isValid()) return 0;
    const QChar c(ch);
    quint32 glyph = 0;
    int count = 1;
    if (!font.glyphIndexesForChars(&c, 1, &glyph, &count) || count != 1 || glyph == 0) return 0;
    QPointF advance;
    if (!font.advancesForGlyphIndexes(&glyph, &advance, 1)) return 0;
    return advance.x();
}

}  // namespace

void TConcordanceLineDelegate::setGridFont(const QFont& font) {
    m_font = font;
    m_font.setStyleHint(QFont::TypeWriter);
    m_font.setFixedPitch(true);
    m_boldFont = m_font;
    m_boldFont.setBold(true);
    m_regular = {QRawFont::fromFont(m_font), QRawFont::fromFont(m_font, QFontDatabase::Japanese)};
    m_bold = {QRawFont::fromFont(m_boldFont),
              QRawFont::fromFont(m_boldFont, QFontDatabase::Japanese)};
    const QFontMetricsF fm(m_font);
    m_cellWidth = fm.horizontalAdvance(QLatin1Char(' '));
    if (m_cellWidth <= 0) m_cellWidth = fm.averageCharWidth();
    // A full-width character fills two cells exactly: the font that shows Japanese is sized so
    // that its full-width advance is two cells of the grid font. Japanese then reads as running
    // text, as it would in a font whose half-width letters are half its full width, and every
    // column stays where the byte arithmetic puts it.
    for (QRawFont* wide : {&m_regular[1], &m_bold[1]}) {
        const qreal advance = advanceOf(*wide, kFullWidthProbe);
        if (advance > 0) wide->setPixelSize(wide->pixelSize() * 2 * m_cellWidth / advance);
    }
    qreal ascent = fm.ascent();
    qreal descent = fm.descent();
    if (m_regular[1].isValid()) {
        ascent = std::max(ascent, m_regular[1].ascent());
        descent = std::max(descent, m_regular[1].descent());
    }
    m_ascent = ascent;
    m_fontHeight = static_cast<int>(std::ceil(ascent + descent));
    clearCache();
}

qreal TConcordanceLineDelegate::fullWidthAdvance(bool bold) const {
    return advanceOf(bold ? m_bold[1] : m_regular[1], kFullWidthProbe);
}

int TConcordanceLineDelegate::rowHeight() const {
    return m_fontHeight + 6;
}

void TConcordanceLineDelegate::setColors(const TColors& colors) {
    m_colors = colors;
    m_textPen = QPen(colors.text);
    m_keywordPen = QPen(colors.primaryKeyword);
    for (int i = 0; i < 3; ++i)
        m_sortKeyPens[static_cast<std::size_t>(i)] =
            QPen(colors.sortKeys[static_cast<std::size_t>(i)]);
    m_backgroundBrush = QBrush(colors.background);
    m_underlineBrush = QBrush(colors.secondaryKeyword);
    m_markBrush = QBrush(colors.mark);
}

void TConcordanceLineDelegate::clearCache() {
    m_cache.clear();
}

void TConcordanceLineDelegate::layout(std::string_view bytes, bool bold, TGlyphText& out) const {
    out.runs.clear();
    out.columns = static_cast<int>(splitByteText(bytes, m_model.encoding(), m_chars));
    out.hitColumn = out.columns;
    for (const TByteChar& c : m_chars)
        if (c.start >= kKeywordColumn - 1) {
            out.hitColumn = static_cast<int>(c.column);
            break;
        }
    out.starts.assign(static_cast<std::size_t>(out.columns), 0);
    for (const TByteChar& c : m_chars)
        if (c.column < out.starts.size()) out.starts[c.column] = 1;
    const std::array<QRawFont, 2>& fonts = bold ? m_bold : m_regular;
    std::array<QList<quint32>, 2> glyphs;
    std::array<QList<QPointF>, 2> positions;
    for (const TByteChar& c : m_chars) {
        if (c.ch <= 0x20) continue;  // spaces and control bytes leave their columns empty
        QChar units[2];
        int n = 0;
        if (c.ch > 0xFFFF) {
            units[n++] = QChar::highSurrogate(c.ch);
            units[n++] = QChar::lowSurrogate(c.ch);
        } else {
            units[n++] = QChar(static_cast<char16_t>(c.ch));
        }
        // A character of two columns is looked for in the font that shows Japanese first, so
        // that a Greek letter or a symbol of Shift-JIS text takes its full-width form; one of
        // one column in the grid font first.
        const std::size_t first = c.columns >= 2 ? 1 : 0;
        std::size_t slot = first;
        quint32 glyph = 0;
        for (std::size_t k = 0; k < fonts.size(); ++k) {
            const std::size_t f = (first + k) % fonts.size();
            if (!fonts[f].isValid()) continue;
            quint32 g[2] = {0, 0};
            int count = 2;
            if (!fonts[f].glyphIndexesForChars(units, n, g, &count) || count < 1) continue;
            if (g[0] != 0) {
                slot = f;
                glyph = g[0];
                break;
            }
        }
        if (glyph == 0) slot = fonts[0].isValid() ? 0 : 1;  // the grid font's box for the unknown
        // A glyph narrower than its columns stands in their middle.
        qreal x = c.column * m_cellWidth;
        QPointF advance;
        if (fonts[slot].advancesForGlyphIndexes(&glyph, &advance, 1)) {
            const qreal room = std::max<std::uint32_t>(c.columns, 1) * m_cellWidth;
            if (advance.x() > 0 && advance.x() < room) x += (room - advance.x()) / 2;
        }
        glyphs[slot].append(glyph);
        positions[slot].append(QPointF(x, m_ascent));
    }
    for (std::size_t f = 0; f < fonts.size(); ++f) {
        if (glyphs[f].isEmpty() || !fonts[f].isValid()) continue;
        QGlyphRun run;
        run.setRawFont(fonts[f]);
        run.setGlyphIndexes(glyphs[f]);
        run.setPositions(positions[f]);
        out.runs.push_back(std::move(run));
    }
}

void TConcordanceLineDelegate::layoutCollocate(const THitRow& hit, std::string_view text,
                                               std::int64_t startPos, TGlyphText& out) const {
    // By the byte rule a trail byte may be a word byte, so in Shift-JIS text a collocate can
    // begin or end inside a character (the ` of 形, the A of ア). Its highlight then takes the
    // whole characters of the line it touches: a character is never drawn in halves.
    const std::string_view line = hit.concordanceLine;
    const std::int64_t first = kKeywordColumn - 1 + startPos;  // its byte in the line
    if (m_model.encoding() == TTextEncoding::ShiftJIS && !text.empty() && first >= 0 &&
        first < static_cast<std::int64_t>(line.size()) &&
        line.substr(static_cast<std::size_t>(first), text.size()) == text) {
        const auto begin = static_cast<std::uint32_t>(first);
        const auto end = static_cast<std::uint32_t>(first + static_cast<std::int64_t>(text.size()));
        splitByteText(line, TTextEncoding::ShiftJIS, m_chars);
        std::uint32_t from = begin, to = end;
        for (const TByteChar& c : m_chars) {
            if (c.start < begin && c.start + c.length > begin) from = c.start;
            if (c.start < end && c.start + c.length > end) to = c.start + c.length;
        }
        if (from != begin || to != end) {
            layout(line.substr(from, to - from), true, out);
            out.lead = static_cast<int>(begin - from);
            return;
        }
    }
    layout(text, true, out);
    out.lead = 0;
}

const TConcordanceLineDelegate::TRowGlyphs& TConcordanceLineDelegate::glyphs(
    const THitRow& hit) const {
    auto it = m_cache.find(hit.id);
    if (it != m_cache.end()) return *it->second;
    if (m_cache.size() >= kMaxCachedRows) m_cache.clear();  // the shown rows come back at once
    auto g = std::make_unique<TRowGlyphs>();
    layout(hit.concordanceLine, false, g->line);
    layout(hit.primaryKeyword, true, g->keyword);
    for (std::size_t i = 0; i < 5; ++i) {
        layoutCollocate(hit, hit.collocateL[i], hit.collocateLStartPos[i], g->collocates[i]);
        layoutCollocate(hit, hit.collocateR[i], hit.collocateRStartPos[i], g->collocates[5 + i]);
    }
    return *m_cache.emplace(hit.id, std::move(g)).first->second;
}

void TConcordanceLineDelegate::prepareRows(int first, int last) {
    for (int row = std::max(first, 0); row <= last; ++row)
        if (const THitRow* h = m_model.hit(row)) glyphs(*h);
}

bool TConcordanceLineDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        auto* viewport = qobject_cast<QWidget*>(watched);
        auto* view =
            viewport ? qobject_cast<QAbstractItemView*>(viewport->parentWidget()) : nullptr;
        if (view && view->model() == &m_model) {
            const int first = view->indexAt(QPoint(0, 0)).row();
            int last = view->indexAt(QPoint(0, viewport->height() - 1)).row();
            if (last < 0) last = m_model.rowCount() - 1;
            if (first >= 0) prepareRows(first, last);
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

void TConcordanceLineDelegate::drawBold(QPainter* p, qreal x, qreal top, const TGlyphText& text,
                                        const QBrush& background, const QPen& pen) const {
    // The plain glyphs underneath are covered first, so the bold text stands clean.
    p->fillRect(QRectF(x, top, text.columns * m_cellWidth, m_fontHeight), background);
    p->setPen(pen);
    for (const QGlyphRun& run : text.runs)
        p->drawGlyphRun(QPointF(x, top), run);
}

void TConcordanceLineDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    const QRect r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const QBrush& background = selected ? option.palette.highlight() : m_backgroundBrush;
    p->save();
    p->setClipRect(r);
    p->fillRect(r, background);
    const THitRow* hit = m_model.hit(index.row());
    if (!hit) {
        p->restore();
        return;
    }
    const TRowGlyphs& g = glyphs(*hit);
    const TLineDrawing d =
        concordanceLineDrawing(*hit, m_position, m_keys, true, m_model.encoding());
    const qreal left = r.left() + TLineDrawing::kTextInset;
    const qreal top = r.top() + TLineDrawing::kTextInset;

    // 1, 2: the line from byte 101 − P on, then the keyword at column P.
    if (selected && m_highlightPen.color() != option.palette.highlightedText().color())
        m_highlightPen = QPen(option.palette.highlightedText().color());
    p->setPen(selected ? m_highlightPen : m_textPen);
    // The keyword's column, hitColumn of the line, lands at P − 1 (in Latin-1 and Shift-JIS
    // text that is byte 101 − P).
    const int firstColumn = g.line.hitColumn - d.keywordCell;
    const QPointF origin(left - static_cast<qreal>(firstColumn) * m_cellWidth, top);
    // Nothing of the characters before the first shown column: the text is clipped at the inset,
    // and one column more where the first shown column is the second half of a pair or of a wide
    // character.
    qreal textLeft = left;
    if (firstColumn > 0 && static_cast<std::size_t>(firstColumn) < g.line.starts.size() &&
        !g.line.starts[static_cast<std::size_t>(firstColumn)])
        textLeft += m_cellWidth;
    p->setClipRect(QRectF(textLeft, r.top(), r.right() + 1 - textLeft, r.height()));
    for (const QGlyphRun& run : g.line.runs)
        p->drawGlyphRun(origin, run);
    p->setClipRect(r);
    // The bold words stand on the row's own background: the highlight in a selected row.
    const QBrush& wordBackground = background;
    drawBold(p, left + d.keywordCell * m_cellWidth, top, g.keyword, wordBackground, m_keywordPen);

    // 3, 4: the primary key's collocate, the secondary keyword underline, then the other keys.
    auto drawCollocate = [&](const TLineDrawing::TCollocate& c) {
        const int offset = collocateOffset(m_keys[static_cast<std::size_t>(c.level)]);
        const std::size_t slot = offset < 0 ? static_cast<std::size_t>(-offset - 1)
                                            : static_cast<std::size_t>(5 + offset - 1);
        const TGlyphText& text = g.collocates[slot];
        drawBold(p, left + (c.cell - text.lead) * m_cellWidth, top, text, wordBackground,
                 m_sortKeyPens[static_cast<std::size_t>(c.level)]);
    };
    int next = 0;
    if (d.collocateCount > 0 && d.collocates[0].level == 0) drawCollocate(d.collocates[next++]);
    if (d.hasUnderline) {
        const qreal w = d.underline.cell * m_cellWidth;
        const qreal x0 = r.left() + w + TLineDrawing::kUnderlineStartInset;
        const qreal x1 =
            r.left() + w + d.underline.length * m_cellWidth + TLineDrawing::kUnderlineEndInset;
        if (x1 > x0) p->fillRect(QRectF(x0, r.bottom() - 2, x1 - x0, 2), m_underlineBrush);
    }
    for (; next < d.collocateCount; ++next)
        drawCollocate(d.collocates[static_cast<std::size_t>(next)]);
    if (m_wordMarks) {
        const auto found = m_wordMarks->find(hit->id);
        if (found != m_wordMarks->end()) {
            const TLineDrawing::TUnderline u = wordMarkUnderline(*hit, m_position, found->second);
            if (u.length > 0)
                p->fillRect(
                    QRectF(left + u.cell * m_cellWidth, r.bottom() - 1, u.length * m_cellWidth, 2),
                    m_markBrush);
        }
    }

    if (option.state & QStyle::State_HasFocus) {
        p->setPen(m_focusPen);
        p->setBrush(Qt::NoBrush);
        p->drawRect(r.adjusted(0, 0, -1, -1));
    }
    p->restore();
}

QSize TConcordanceLineDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return QSize(static_cast<int>(220 * m_cellWidth) + 4, rowHeight());
}

}  // namespace corvex
