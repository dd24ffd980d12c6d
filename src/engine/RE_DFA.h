#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/RETypes.h"
#include "engine/RE_NFA.h"

namespace corvex {

// The deterministic automaton of a pattern, built from its NFA by subset construction.
// Immutable once built; engine objects share it through std::shared_ptr<const TRE_DFA>, so
// a holder keeps it alive even after the engine's cache has dropped it.
//
// States are numbered so that one compare answers "dead or accepting":
//   0                       kNoState, the dead state (no state / no transition)
//   1 .. acceptingCount     the accepting states
//   acceptingCount+1 .. N   the other states
// start() may be any of them (an accepting start means the pattern matches the empty string).
//
// Each state keeps its moves as a sorted list of disjoint character ranges, which answers
// any code, including the anchor codes above 255 (transition()). For the corpus scan the
// automaton also carries a dense table over byte classes (byteWalk()): bytes that behave
// alike in every state share a class, and a row holds one entry per class.
//
// Walking bytes fast (one table lookup per byte, no call, no branch but the loop's own):
//
//     const TRE_DFA::TByteWalk w = dfa.byteWalk();
//     std::uint32_t row = w.start;                       // a row offset, not a state number
//     for (const std::uint8_t b : bytes) {
//         row = w.next[row + w.byteClass[b]];
//         if (row <= w.lastAccepting) {                  // rare: dead or accepting
//             if (row == TRE_DFA::TByteWalk::kDead) {   // no move: restart on this byte
//                 row = w.next[w.start + w.byteClass[b]];
//                 if (row == TRE_DFA::TByteWalk::kDead) { row = w.start; continue; }
//                 if (row > w.lastAccepting) continue;
//             }
//             ++hits;                                    // accepting (a one-byte match too)
//             row = w.start;                             // shortest match: start again
//         }
//     }
//
// Rows are premultiplied (row = state * classCount), so the next row is read with one add
// and one load. The dead row is row 0 and all its entries are 0, so a walk that ignores a
// dead result just stays dead. w.state(row) and w.row(state) convert between the two.
// The anchor codes of the default engine (0xFFFD, 0xFFFE) are not bytes: ask transition()
// for them. The keyword scanner's anchor code 10 is a byte and is in the table.
// In double-byte mode the table answers single-byte codes only; a lead byte and its trail
// byte form one code that only transition() answers.
class TRE_DFA {
  public:
    using TState = std::uint32_t;
    static constexpr TState kNoState = 0;

    // The most states a pattern may compile to. A 200-word alternation inside the as-word
    // wrapper needs about 1,500; a pathological pattern ("(a|b)*a(a|b)(a|b)..." with twenty
    // groups) would need millions and fails with EPatternTooComplex instead.
    static constexpr std::uint32_t kMaxStates = 20'000;

    struct TTransition {
        TCode lo = 0;
        TCode hi = 0;
        TState target = kNoState;
    };

    struct TByteWalk {
        static constexpr std::uint32_t kDead = 0;
        const std::uint32_t* next = nullptr;      // next[row + byteClass[b]] is the next row
        const std::uint8_t* byteClass = nullptr;  // 256 entries
        std::uint32_t classCount = 1;
        std::uint32_t start = 0;          // row of the start state
        std::uint32_t lastAccepting = 0;  // rows 1..lastAccepting: dead (0) or accepting
        std::uint32_t row(TState s) const { return s * classCount; }
        TState state(std::uint32_t row) const { return row / classCount; }
        bool accepting(std::uint32_t row) const { return row != kDead && row <= lastAccepting; }
    };

    // Subset construction; raises EPatternTooComplex past kMaxStates or when the work of
    // building would grow out of proportion.
    TRE_DFA(const TRE_NFA& nfa, TCharMode mode);

    TState start() const { return m_start; }
    // The next state on code (any value up to 0xFFFF), or kNoState.
    TState transition(TState state, std::uint32_t code) const;
    bool accepting(TState state) const { return state != kNoState && state <= m_acceptingCount; }
    // Real states, numbered 1..stateCount().
    std::uint32_t stateCount() const { return m_stateCount; }
    std::uint32_t acceptingCount() const { return m_acceptingCount; }
    // A state's moves, sorted by lo, disjoint; adjacent ranges with one target are merged.
    std::span<const TTransition> transitions(TState state) const {
        return {m_transitions.data() + m_first[state], m_first[state + 1] - m_first[state]};
    }

    // Literal: from the start state there is exactly one path, one character at a time, to
    // an accepting state that has no move (the pattern matches one fixed text). The scanner
    // may then compare bytes instead of walking. literalText() is that text as bytes; a
    // code that no text of the mode can hold (above 255 in byte mode, such as the default
    // anchor codes) makes the pattern not literal.
    bool literal() const { return m_literal; }
    const std::string& literalText() const { return m_literalText; }

    bool headAnchored() const { return m_headAnchored; }
    bool tailAnchored() const { return m_tailAnchored; }
    TCode lineHeadCode() const { return m_lineHeadCode; }
    TCode lineTailCode() const { return m_lineTailCode; }
    TCharMode mode() const { return m_mode; }

    TByteWalk byteWalk() const {
        return {m_next.data(), m_byteClass.data(), m_classCount, m_start * m_classCount,
                m_acceptingCount * m_classCount};
    }

  private:
    void computeLiteral();

    TCharMode m_mode;
    TState m_start = kNoState;
    std::uint32_t m_stateCount = 0;
    std::uint32_t m_acceptingCount = 0;
    std::vector<std::uint32_t> m_first;  // per state 0..N, index of its first transition
    std::vector<TTransition> m_transitions;
    std::vector<std::uint32_t> m_next;  // (N + 1) rows of m_classCount entries
    std::vector<std::uint8_t> m_byteClass;
    std::uint32_t m_classCount = 1;
    bool m_literal = false;
    std::string m_literalText;
    bool m_headAnchored = false;
    bool m_tailAnchored = false;
    TCode m_lineHeadCode = kDefaultLineHeadCode;
    TCode m_lineTailCode = kDefaultLineTailCode;
};

}  // namespace corvex
