#include "analysis/WordMarks.h"

#include "analysis/WordPositions.h"
#include "engine/StringMatcher.h"

namespace corvex {

namespace {

std::int64_t startOffset(const THitRow& row, int position) {
    if (position == kPKIndex) return TWordMarks::kPrimaryKeywordStart;
    if (position < kPKIndex)
        return row.collocateLStartPos[static_cast<std::size_t>(kPKIndex - position - 1)];
    return row.collocateRStartPos[static_cast<std::size_t>(position - kPKIndex - 1)];
}

}  // namespace

std::vector<TMarkPosition> TWordMarks::markPositions(const std::vector<int>& positions) {
    std::vector<TMarkPosition> out;
    for (int p : positions) {
        if (p < 0 || p >= kPositionCount) continue;
        out.push_back({p, p == kPKIndex
                              ? std::string()
                              : std::string("Collocate") + positionCaption(p) + "StartPos"});
    }
    return out;
}

std::string TWordMarks::expression(const std::vector<std::string>& items) {
    if (items.size() == 1) return "^" + items.front() + "$";
    std::string joined;
    for (const auto& item : items)
        joined += (joined.empty() ? "" : "|") + item;
    return "^(" + joined + ")$";
}

void TWordMarks::mark(const std::vector<THitRow>& rows, const std::vector<TMarkPosition>& positions,
                      std::string_view pattern, bool fold, TTextEncoding encoding) {
    m_rows.clear();
    TStringMatcher matcher;
    matcher.setRegExp(pattern);
    for (const THitRow& row : rows) {
        const TPositionValues values = positionValues(row);
        for (const TMarkPosition& p : positions) {
            std::string value(values[static_cast<std::size_t>(p.position)]);
            if (fold) foldCountedWord(value, encoding);
            if (!matcher.match(value)) continue;
            m_rows.push_back({row.id, p.position, startOffset(row, p.position)});
            break;
        }
    }
}

const TMarkWord* TWordMarks::find(std::int64_t resultId) const {
    for (const auto& m : m_rows)
        if (m.resultId == resultId) return &m;
    return nullptr;
}

}  // namespace corvex
