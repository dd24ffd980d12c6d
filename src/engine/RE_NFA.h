#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/REParseTree.h"
#include "engine/RETypes.h"

namespace corvex {

// The nondeterministic automaton of a parse tree (Thompson construction). State 0 is the
// entry and state 1 the final state; the others are numbered in creation order.
//
// Anchors: a "^" built from the entry state becomes a move on the line-head code and a "$"
// built into the final state a move on the line-tail code; anywhere else they are the
// plain characters "^" and "$". So 'a^b' matches those three characters, while '^a|b$'
// has both anchors. The entry state has no incoming move and the final state no outgoing
// one, so an anchor move can only be the first or the last move of a match.
class TRE_NFA {
  public:
    static constexpr std::uint32_t kEntry = 0;
    static constexpr std::uint32_t kFinal = 1;

    struct TTransition {
        TCode lo = 0;
        TCode hi = 0;
        bool empty = false;  // an epsilon move; lo and hi unused
        std::uint32_t target = 0;
    };

    // Raises EPatternTooComplex when the automaton would pass its size limits (nested "+"
    // doubles the automaton at every level).
    TRE_NFA(const TREParseTree& tree, TCode lineHeadCode, TCode lineTailCode);

    std::uint32_t stateCount() const { return m_stateCount; }
    std::span<const TTransition> transitions(std::uint32_t state) const {
        return {m_transitions.data() + m_first[state], m_first[state + 1] - m_first[state]};
    }
    std::size_t transitionCount() const { return m_transitions.size(); }
    // All moves, grouped by source state: those of state s start at firstTransition(s).
    std::span<const TTransition> allTransitions() const { return m_transitions; }
    std::uint32_t firstTransition(std::uint32_t state) const { return m_first[state]; }
    bool headAnchored() const { return m_headAnchored; }
    bool tailAnchored() const { return m_tailAnchored; }
    TCode lineHeadCode() const { return m_lineHeadCode; }
    TCode lineTailCode() const { return m_lineTailCode; }

  private:
    std::uint32_t m_stateCount = 2;
    std::vector<std::uint32_t> m_first;  // per state, index of its first transition
    std::vector<TTransition> m_transitions;
    bool m_headAnchored = false;
    bool m_tailAnchored = false;
    TCode m_lineHeadCode;
    TCode m_lineTailCode;
};

}  // namespace corvex
