#include "engine/RE_DFA.h"

#include <algorithm>
#include <unordered_map>

#include "engine/EngineErrors.h"

namespace corvex {

namespace {

// Subset construction visits, for every DFA state, every NFA state of its set and their
// moves, and sorts, hashes and stores every set it makes. Measured: the as-word pattern of
// a 200-word alternation costs 20,000 such steps, of 3,000 words 316,000, a class of 250
// overlapping ranges 1,000,000. The budget (about 70 ms of work) stops patterns whose sets
// are huge as well as numerous, such as '(x|xx|xxx|...)*y' with 300 members.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
// The fuzz targets reach the limit by the same path a hundred times sooner: a pattern past it
// then costs them milliseconds, not a second of instrumented work.
constexpr std::uint64_t kMaxWork = 50'000;
#else
constexpr std::uint64_t kMaxWork = 5'000'000;
#endif
// Sum of the sizes of all state sets kept while building (4 bytes each).
constexpr std::size_t kMaxSetPool = 16'000'000;

[[noreturn]] void tooComplex() {
    throw EPatternTooComplex(kPatternTooComplexMessage);
}

std::uint64_t hashSet(const std::uint32_t* p, std::size_t n) {
    std::uint64_t h = 0xcbf29ce484222325ULL ^ n;
    for (std::size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ULL;
        h ^= h >> 29;
    }
    return h;
}

// The subset construction proper. Character ranges are handled as elementary intervals:
// the code space cut at every boundary of every NFA label, so every label is a run of
// whole intervals. The parser already made the leaves disjoint; the anchor codes and the
// characters "^" and "$" of non-anchor nodes are labels too and may fall inside a leaf, which
// the intervals take care of.
class TSubsetBuilder {
  public:
    explicit TSubsetBuilder(const TRE_NFA& nfa) : m_nfa(nfa) {}

    void build();

    const TRE_NFA& m_nfa;
    std::vector<std::uint32_t> m_bounds;  // interval e is [m_bounds[e], m_bounds[e+1])
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_span;  // per NFA move: intervals
    std::vector<std::uint32_t> m_pool;
    std::vector<std::size_t> m_setBegin{0};
    std::vector<bool> m_accepting;
    // Per DFA state: (interval, target DFA state), ascending by interval.
    std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> m_moves;

  private:
    std::uint32_t findOrAdd(std::vector<std::uint32_t>& set);
    void closeUnderEmptyMoves(std::vector<std::uint32_t>& set);
    void count(std::uint64_t steps) {
        m_work += steps;
        if (m_work > kMaxWork) tooComplex();
    }

    std::unordered_multimap<std::uint64_t, std::uint32_t> m_byHash;
    std::vector<std::uint32_t> m_mark;
    std::uint32_t m_stamp = 0;
    std::uint64_t m_work = 0;
};

void TSubsetBuilder::closeUnderEmptyMoves(std::vector<std::uint32_t>& set) {
    ++m_stamp;
    std::vector<std::uint32_t> stack;
    for (std::uint32_t s : set) {
        m_mark[s] = m_stamp;
        stack.push_back(s);
    }
    const auto all = m_nfa.allTransitions();
    while (!stack.empty()) {
        const std::uint32_t s = stack.back();
        stack.pop_back();
        const std::uint32_t end = m_nfa.firstTransition(s + 1);
        count(end - m_nfa.firstTransition(s) + 2);
        for (std::uint32_t i = m_nfa.firstTransition(s); i < end; ++i) {
            const auto& t = all[i];
            if (t.empty && m_mark[t.target] != m_stamp) {
                m_mark[t.target] = m_stamp;
                stack.push_back(t.target);
                set.push_back(t.target);
            }
        }
    }
    count(set.size());
    std::sort(set.begin(), set.end());
}

std::uint32_t TSubsetBuilder::findOrAdd(std::vector<std::uint32_t>& set) {
    count(set.size() + 1);
    const std::uint64_t h = hashSet(set.data(), set.size());
    auto [it, end] = m_byHash.equal_range(h);
    for (; it != end; ++it) {
        const std::uint32_t id = it->second;
        const std::size_t b = m_setBegin[id];
        const std::size_t n = m_setBegin[id + 1] - b;
        if (n == set.size() && std::equal(set.begin(), set.end(), m_pool.begin() + b)) return id;
    }
    const auto id = static_cast<std::uint32_t>(m_setBegin.size() - 1);
    if (id >= TRE_DFA::kMaxStates || m_pool.size() + set.size() > kMaxSetPool) tooComplex();
    m_pool.insert(m_pool.end(), set.begin(), set.end());
    m_setBegin.push_back(m_pool.size());
    m_accepting.push_back(std::binary_search(set.begin(), set.end(), TRE_NFA::kFinal));
    m_moves.emplace_back();
    m_byHash.emplace(h, id);
    return id;
}

void TSubsetBuilder::build() {
    const auto all = m_nfa.allTransitions();
    for (const auto& t : all) {
        if (t.empty) continue;
        m_bounds.push_back(t.lo);
        m_bounds.push_back(static_cast<std::uint32_t>(t.hi) + 1);
    }
    std::sort(m_bounds.begin(), m_bounds.end());
    m_bounds.erase(std::unique(m_bounds.begin(), m_bounds.end()), m_bounds.end());
    m_span.resize(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].empty) continue;
        const auto first = std::lower_bound(m_bounds.begin(), m_bounds.end(), all[i].lo);
        const auto last =
            std::lower_bound(first, m_bounds.end(), static_cast<std::uint32_t>(all[i].hi) + 1);
        m_span[i] = {static_cast<std::uint32_t>(first - m_bounds.begin()),
                     static_cast<std::uint32_t>(last - m_bounds.begin())};
    }
    const std::size_t intervals = m_bounds.empty() ? 0 : m_bounds.size() - 1;

    m_mark.assign(m_nfa.stateCount(), 0);
    std::vector<std::uint32_t> set{TRE_NFA::kEntry};
    closeUnderEmptyMoves(set);
    findOrAdd(set);

    std::vector<std::vector<std::uint32_t>> bucket(intervals);
    std::vector<std::uint32_t> touched;
    std::vector<std::uint32_t> previous;
    // States are processed in creation order, and new ones are appended: a breadth-first
    // walk that ends when the last state created has been processed.
    for (std::uint32_t d = 0; d < m_setBegin.size() - 1; ++d) {
        touched.clear();
        for (std::size_t k = m_setBegin[d]; k < m_setBegin[d + 1]; ++k) {
            const std::uint32_t n = m_pool[k];
            const std::uint32_t end = m_nfa.firstTransition(n + 1);
            for (std::uint32_t i = m_nfa.firstTransition(n); i < end; ++i) {
                if (all[i].empty) continue;
                count(m_span[i].second - m_span[i].first + 1);
                for (std::uint32_t e = m_span[i].first; e < m_span[i].second; ++e) {
                    if (bucket[e].empty()) touched.push_back(e);
                    bucket[e].push_back(all[i].target);
                }
            }
        }
        std::sort(touched.begin(), touched.end());
        previous.clear();
        std::uint32_t previousTarget = 0;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> moves;
        moves.reserve(touched.size());
        for (const std::uint32_t e : touched) {
            std::vector<std::uint32_t>& b = bucket[e];
            count(b.size());
            std::sort(b.begin(), b.end());
            b.erase(std::unique(b.begin(), b.end()), b.end());
            // Neighbouring intervals usually lead to the same NFA states (the pieces of a
            // "." or a class): reuse the closure just computed.
            if (b != previous) {
                previous = b;
                std::vector<std::uint32_t> target = b;
                closeUnderEmptyMoves(target);
                previousTarget = findOrAdd(target);
            }
            moves.emplace_back(e, previousTarget);
            b.clear();
        }
        m_moves[d] = std::move(moves);
    }
}

}  // namespace

TRE_DFA::TRE_DFA(const TRE_NFA& nfa, TCharMode mode)
    : m_mode(mode),
      m_headAnchored(nfa.headAnchored()),
      m_tailAnchored(nfa.tailAnchored()),
      m_lineHeadCode(nfa.lineHeadCode()),
      m_lineTailCode(nfa.lineTailCode()) {
    TSubsetBuilder b(nfa);
    b.build();
    const auto n = static_cast<std::uint32_t>(b.m_moves.size());
    m_stateCount = n;

    // Accepting states first (after the dead state 0), each group in creation order.
    std::vector<std::uint32_t> id(n);
    std::uint32_t next = 1;
    for (std::uint32_t d = 0; d < n; ++d)
        if (b.m_accepting[d]) id[d] = next++;
    m_acceptingCount = next - 1;
    for (std::uint32_t d = 0; d < n; ++d)
        if (!b.m_accepting[d]) id[d] = next++;
    std::vector<std::uint32_t> byId(n + 1);
    for (std::uint32_t d = 0; d < n; ++d)
        byId[id[d]] = d;
    m_start = id[0];

    // Range lists: consecutive intervals with one target become one range.
    m_first.assign(n + 2, 0);
    for (std::uint32_t s = 1; s <= n; ++s) {
        m_first[s] = static_cast<std::uint32_t>(m_transitions.size());
        const auto& moves = b.m_moves[byId[s]];
        for (std::size_t k = 0; k < moves.size(); ++k) {
            const auto [e, t] = moves[k];
            const TCode lo = static_cast<TCode>(b.m_bounds[e]);
            const TCode hi = static_cast<TCode>(b.m_bounds[e + 1] - 1);
            if (k > 0 && moves[k - 1].first + 1 == e && m_transitions.back().target == id[t])
                m_transitions.back().hi = hi;
            else
                m_transitions.push_back({lo, hi, id[t]});
        }
    }
    m_first[n + 1] = static_cast<std::uint32_t>(m_transitions.size());

    // Byte classes by partition refinement over the intervals that hold bytes, plus one
    // pseudo-interval for the bytes no label names: two intervals stay in one class while
    // every state sends them to the same place.
    std::uint32_t byteIntervals = 0;
    while (byteIntervals + 1 < b.m_bounds.size() && b.m_bounds[byteIntervals] <= 0xFF)
        ++byteIntervals;
    const std::uint32_t none = byteIntervals;
    std::vector<std::uint32_t> cls(byteIntervals + 1, 0), row(byteIntervals + 1, 0);
    std::unordered_map<std::uint64_t, std::uint32_t> split;
    for (std::uint32_t d = 0; d < n; ++d) {
        bool any = false;
        for (const auto& [e, t] : b.m_moves[d]) {
            if (e >= byteIntervals) break;
            row[e] = t + 1;
            any = true;
        }
        if (!any) continue;
        split.clear();
        for (std::uint32_t e = 0; e <= none; ++e) {
            const std::uint64_t key = static_cast<std::uint64_t>(cls[e]) << 32 | row[e];
            cls[e] = split.try_emplace(key, static_cast<std::uint32_t>(split.size())).first->second;
            row[e] = 0;
        }
    }
    // Number the classes in the order their first byte appears.
    std::vector<std::int32_t> number(byteIntervals + 1, -1);
    std::vector<std::uint32_t> intervalClass(byteIntervals + 1, 0);
    m_byteClass.assign(256, 0);
    std::uint32_t classes = 0;
    for (std::uint32_t c = 0; c < 256; ++c) {
        std::uint32_t e = none;
        if (!b.m_bounds.empty() && c >= b.m_bounds.front() && c < b.m_bounds.back()) {
            e = static_cast<std::uint32_t>(
                std::upper_bound(b.m_bounds.begin(), b.m_bounds.end(), c) - b.m_bounds.begin() - 1);
        }
        if (number[cls[e]] < 0) number[cls[e]] = static_cast<std::int32_t>(classes++);
        m_byteClass[c] = static_cast<std::uint8_t>(number[cls[e]]);
    }
    for (std::uint32_t e = 0; e <= none; ++e)
        intervalClass[e] = number[cls[e]] < 0 ? 0 : static_cast<std::uint32_t>(number[cls[e]]);
    m_classCount = std::max<std::uint32_t>(classes, 1);

    m_next.assign(static_cast<std::size_t>(n + 1) * m_classCount, 0);
    for (std::uint32_t d = 0; d < n; ++d) {
        const std::size_t base = static_cast<std::size_t>(id[d]) * m_classCount;
        for (const auto& [e, t] : b.m_moves[d]) {
            if (e >= byteIntervals) break;
            m_next[base + intervalClass[e]] = id[t] * m_classCount;
        }
    }

    if (mode == TCharMode::cmByte) buildScanTables();
    computeLiteral();
}

void TRE_DFA::buildScanTables() {
    const std::uint32_t c = m_classCount;
    const std::uint32_t rows = m_stateCount + 1;
    const std::uint32_t startRow = m_start * c;
    // Row 0 is idle: no attempt. A move the automaton does not have restarts on the same
    // byte from the start state (a new attempt begins there) or falls back to idle; an
    // accepting row continues as idle, the hit being the shortest match.
    m_scanNext.assign(static_cast<std::size_t>(rows) * c, 0);
    m_scanStarts.assign(static_cast<std::size_t>(rows) * c, 0);
    for (std::uint32_t s = 0; s < rows; ++s) {
        const bool fresh = s == 0 || accepting(s);
        for (std::uint32_t k = 0; k < c; ++k) {
            const std::size_t i = static_cast<std::size_t>(s) * c + k;
            std::uint32_t to = fresh ? 0 : m_next[i];
            bool begins = false;
            if (to == 0) {
                to = m_next[startRow + k];
                begins = to != 0;
            }
            m_scanNext[i] = to;
            m_scanStarts[i] = begins ? 1 : 0;
        }
    }
    // Two bytes per lookup, while the table stays within its size limit.
    const std::uint64_t pairEntries = static_cast<std::uint64_t>(rows) * c * c;
    if (pairEntries > kMaxPairEntries) return;
    const std::uint32_t cc = c * c;
    m_pairNext.assign(pairEntries, 0);
    m_pairFlags.assign(pairEntries, 0);
    for (std::uint32_t s = 0; s < rows; ++s) {
        for (std::uint32_t k1 = 0; k1 < c; ++k1) {
            const std::size_t i1 = static_cast<std::size_t>(s) * c + k1;
            const std::uint32_t mid = m_scanNext[i1];
            for (std::uint32_t k2 = 0; k2 < c; ++k2) {
                const std::size_t i2 = mid + k2;
                const std::uint32_t to = m_scanNext[i2];
                std::uint8_t f = 0;
                if (mid != 0 && mid <= m_acceptingCount * c) f |= TScanWalk::kHitFirst;
                if (to != 0 && to <= m_acceptingCount * c) f |= TScanWalk::kHitSecond;
                if (m_scanStarts[i1]) f |= TScanWalk::kBeginFirst;
                if (m_scanStarts[i2]) f |= TScanWalk::kBeginSecond;
                const std::size_t i = static_cast<std::size_t>(s) * cc + k1 * c + k2;
                m_pairNext[i] = to / c * cc;
                m_pairFlags[i] = f;
            }
        }
    }
}

TRE_DFA::TState TRE_DFA::transition(TState state, std::uint32_t code) const {
    const auto list = transitions(state);
    // The first range whose lo is above code ends the search; the one before it decides.
    auto it = std::upper_bound(list.begin(), list.end(), code,
                               [](std::uint32_t c, const TTransition& t) { return c < t.lo; });
    if (it == list.begin()) return kNoState;
    --it;
    return code <= it->hi ? it->target : kNoState;
}

void TRE_DFA::computeLiteral() {
    m_literal = false;
    m_literalText.clear();
    std::string text;
    TState s = m_start;
    // Every step moves to a new state or the path has a loop; either way a walk longer than
    // the number of states cannot end literal.
    for (std::uint32_t steps = 0; steps <= m_stateCount; ++steps) {
        const auto list = transitions(s);
        if (list.empty()) {
            if (accepting(s)) {
                m_literal = true;
                m_literalText = std::move(text);
            }
            return;
        }
        if (list.size() != 1 || list[0].lo != list[0].hi || accepting(s)) return;
        const TCode c = list[0].lo;
        const bool representable = m_mode == TCharMode::cmByte
                                       ? c <= 0xFF
                                       : (c <= 0xFF && !isLeadByte(static_cast<std::uint8_t>(c))) ||
                                             isLeadByte(static_cast<std::uint8_t>(c >> 8));
        if (!representable) return;
        appendCode(text, c);
        s = list[0].target;
    }
}

}  // namespace corvex
