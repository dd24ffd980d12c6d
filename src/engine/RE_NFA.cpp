#include "engine/RE_NFA.h"

#include <stdexcept>

#include "engine/EngineErrors.h"

namespace corvex {

namespace {

// A 200-word alternation in the as-word wrapper needs about 1,000 states and 1,250 moves.
// The limits are two hundred times that and more; they stop nested "+" (which doubles the
// automaton at every level) and thousands of "." among thousands of distinct characters
// long before memory runs short.
constexpr std::uint32_t kMaxStates = 200'000;
constexpr std::size_t kMaxTransitions = 2'000'000;

struct TEdge {
    std::uint32_t from;
    TRE_NFA::TTransition t;
};

struct TWork {
    TREParseTree::TNodeId node;
    std::uint32_t from;
    std::uint32_t to;
};

}  // namespace

TRE_NFA::TRE_NFA(const TREParseTree& tree, TCode lineHeadCode, TCode lineTailCode)
    : m_lineHeadCode(lineHeadCode), m_lineTailCode(lineTailCode) {
    using TKind = TREParseTree::TKind;
    std::vector<TEdge> edges;
    auto addEdge = [&](std::uint32_t from, std::uint32_t to, TCode lo, TCode hi, bool empty) {
        if (edges.size() >= kMaxTransitions) throw EPatternTooComplex(kPatternTooComplexMessage);
        edges.push_back({from, {lo, hi, empty, to}});
    };
    auto newState = [&] {
        if (m_stateCount >= kMaxStates) throw EPatternTooComplex(kPatternTooComplexMessage);
        return m_stateCount++;
    };

    // An explicit work list instead of recursion: a long literal is a left-deep chain of
    // concatenations as deep as the pattern is long.
    std::vector<TWork> work;
    std::size_t steps = 0;
    if (tree.root() != TREParseTree::kNoNode) work.push_back({tree.root(), kEntry, kFinal});
    while (!work.empty()) {
        const TWork w = work.back();
        work.pop_back();
        // Every step but those through unions of moveless nodes adds a state or a move;
        // this bound covers those too.
        if (++steps > 4 * (kMaxTransitions + kMaxStates))
            throw EPatternTooComplex(kPatternTooComplexMessage);
        const TREParseTree::TNode& n = tree.node(w.node);
        switch (n.kind) {
            case TKind::nkLeaf:
                addEdge(w.from, w.to, n.range.lo, n.range.hi, false);
                break;
            case TKind::nkLineHead:
                if (w.from == kEntry) {
                    m_headAnchored = true;
                    addEdge(w.from, w.to, lineHeadCode, lineHeadCode, false);
                } else {
                    addEdge(w.from, w.to, n.range.lo, n.range.hi, false);
                }
                break;
            case TKind::nkLineTail:
                if (w.to == kFinal) {
                    m_tailAnchored = true;
                    addEdge(w.from, w.to, lineTailCode, lineTailCode, false);
                } else {
                    addEdge(w.from, w.to, n.range.lo, n.range.hi, false);
                }
                break;
            case TKind::nkConcat: {
                const std::uint32_t m = newState();
                work.push_back({n.right, m, w.to});
                work.push_back({n.left, w.from, m});
                break;
            }
            case TKind::nkUnion:
                work.push_back({n.right, w.from, w.to});
                work.push_back({n.left, w.from, w.to});
                break;
            case TKind::nkClosure: {
                const std::uint32_t c = newState();
                const std::uint32_t d = newState();
                addEdge(w.from, c, 0, 0, true);
                addEdge(d, c, 0, 0, true);
                addEdge(c, w.to, 0, 0, true);
                work.push_back({n.left, c, d});
                break;
            }
            case TKind::nkEmpty:
                addEdge(w.from, w.to, 0, 0, true);
                break;
            case TKind::nkNothing:
                break;  // no move: this path never reaches the final state
            default:
                throw std::logic_error("This cannot happen in TRE_NFA.GenerateStateList");
        }
    }

    // Group the moves by source state (counting sort; the order within a state does not
    // change what the automaton accepts).
    m_first.assign(m_stateCount + 1, 0);
    for (const TEdge& e : edges)
        ++m_first[e.from + 1];
    for (std::uint32_t s = 0; s < m_stateCount; ++s)
        m_first[s + 1] += m_first[s];
    m_transitions.resize(edges.size());
    std::vector<std::uint32_t> fill(m_first.begin(), m_first.end() - 1);
    for (const TEdge& e : edges)
        m_transitions[fill[e.from]++] = e.t;
}

}  // namespace corvex
