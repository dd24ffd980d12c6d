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
// any code, including the anchor codes above 255 (transition()). For the corpus scan a
// byte-mode automaton also carries dense tables over byte classes: bytes that behave alike
// in every state share a class, and a row holds one entry per class. Rows are
// premultiplied (row = state * classCount), so the next row is one add and one load away;
// row(state) and state(row) convert.
//
// 1. byteWalk(): the automaton as it is. Row 0 is the dead row (all its entries 0), so
//    "dead or accepting" is one compare: row <= lastAccepting.
//
//        const TRE_DFA::TByteWalk w = dfa.byteWalk();
//        std::uint32_t row = w.start;
//        for (const std::uint8_t b : bytes) {
//            std::uint32_t to = w.next[row + w.byteClass[b]];
//            if (to > w.lastAccepting) { row = to; continue; }    // the common case
//            if (to == TRE_DFA::TByteWalk::kDead) {             // no move: retry the byte
//                to = w.next[w.start + w.byteClass[b]];         // as a new attempt
//                if (to > w.lastAccepting) { row = to; continue; }
//                if (to == TRE_DFA::TByteWalk::kDead) { row = w.start; continue; }
//            }
//            ++hits;                                            // accepting: a hit
//            row = w.start;
//        }
//
// 2. scanWalk(): the same walk with the restart built in, for the scanner's loop between
//    hits. Row 0 is idle (no attempt); a missing move restarts on the same byte from the
//    start state, or falls back to idle; an accepting row continues as idle. Between hits
//    every byte costs one dependent load and no unpredictable branch:
//
//        const TRE_DFA::TScanWalk w = dfa.scanWalk();
//        std::uint32_t row = TRE_DFA::TScanWalk::kIdle;
//        for (std::size_t p = 0; p < n; ++p) {
//            const std::uint32_t i = row + w.byteClass[bytes[p]];
//            if (w.begins[i]) attemptStart = p;                 // a new attempt starts here
//            row = w.next[i];
//            if (row - 1 < w.lastAccepting) { /* hit: bytes attemptStart..p */ }
//        }
//
//    The test `row - 1 < lastAccepting` (unsigned) is true exactly for accepting rows.
//    Attempt lengths, excluded strings and the as-word rules are the caller's: where it
//    must go on from an accepting state, byteWalk() has the real moves.
//
// 3. The pair table of scanWalk() (when pairNext is not null): the scan walk two bytes per
//    load. The index is prow + byteClass[b0] * classCount + byteClass[b1], where prow is a
//    row premultiplied by pairStride (= classCount squared, prow = state * pairStride, idle
//    is 0); pairFlags tell whether a hit or an attempt start fell on either byte. It
//    exists while it stays within kMaxPairEntries; on a flag the caller can redo the two
//    bytes with next/begins to see exactly what happened.
//
// The anchor codes of the default engine (0xFFFD, 0xFFFE) are not bytes: ask transition()
// for them. The keyword scanner's anchor code 10 is a byte and is in the tables.
// In double-byte mode only byteWalk() exists, and only for single-byte codes; a lead byte
// and its trail byte form one code that only transition() answers.
class TRE_DFA {
  public:
    using TState = std::uint32_t;
    static constexpr TState kNoState = 0;

    // The most states a pattern may compile to. A 200-word alternation inside the as-word
    // wrapper needs about 650, a 3,000-word one about 5,000; a pathological pattern
    // ("(a|b)*a(a|b)(a|b)..." with twenty groups) would need millions and fails with
    // EPatternTooComplex instead. A literal of 20,000 bytes or more is past the limit too.
    static constexpr std::uint32_t kMaxStates = 20'000;

    struct TTransition {
        TCode lo = 0;
        TCode hi = 0;
        TState target = kNoState;
    };

    // Entries of the pair table (5 bytes each, so 5 MB at most). Measured on the as-word
    // pattern of a 200-word alternation (336,000 entries, far beyond the first-level cache)
    // the pair walk still ran 567 MB/s against 404 MB/s one byte at a time: the rows a text
    // visits most are few. Building it costs about 5 ms per million entries.
    static constexpr std::uint64_t kMaxPairEntries = 1 << 20;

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

    struct TScanWalk {
        static constexpr std::uint32_t kIdle = 0;
        static constexpr std::uint8_t kHitFirst = 1;  // pairFlags bits
        static constexpr std::uint8_t kHitSecond = 2;
        static constexpr std::uint8_t kBeginFirst = 4;
        static constexpr std::uint8_t kBeginSecond = 8;
        const std::uint32_t* next = nullptr;      // next[row + byteClass[b]]
        const std::uint8_t* begins = nullptr;     // 1 where that move starts a new attempt
        const std::uint8_t* byteClass = nullptr;  // 256 entries, as in TByteWalk
        std::uint32_t classCount = 1;
        std::uint32_t lastAccepting = 0;          // accepting rows: 1 <= row <= lastAccepting
        const std::uint32_t* pairNext = nullptr;  // null when the pair table is too large
        const std::uint8_t* pairFlags = nullptr;
        std::uint32_t pairStride = 1;
        // The same row numbering as TByteWalk (row 0 being idle here instead of dead).
        std::uint32_t row(TState s) const { return s * classCount; }
        TState state(std::uint32_t row) const { return row / classCount; }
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

    // Byte mode only (all pointers null in double-byte mode).
    TScanWalk scanWalk() const {
        return {m_scanNext.empty() ? nullptr : m_scanNext.data(),
                m_scanStarts.empty() ? nullptr : m_scanStarts.data(),
                m_byteClass.data(),
                m_classCount,
                m_acceptingCount * m_classCount,
                m_pairNext.empty() ? nullptr : m_pairNext.data(),
                m_pairFlags.empty() ? nullptr : m_pairFlags.data(),
                m_classCount * m_classCount};
    }

  private:
    void computeLiteral();
    void buildScanTables();

    TCharMode m_mode;
    TState m_start = kNoState;
    std::uint32_t m_stateCount = 0;
    std::uint32_t m_acceptingCount = 0;
    std::vector<std::uint32_t> m_first;  // per state 0..N, index of its first transition
    std::vector<TTransition> m_transitions;
    std::vector<std::uint32_t> m_next;  // (N + 1) rows of m_classCount entries
    std::vector<std::uint8_t> m_byteClass;
    std::uint32_t m_classCount = 1;
    std::vector<std::uint32_t> m_scanNext;
    std::vector<std::uint8_t> m_scanStarts;
    std::vector<std::uint32_t> m_pairNext;
    std::vector<std::uint8_t> m_pairFlags;
    bool m_literal = false;
    std::string m_literalText;
    bool m_headAnchored = false;
    bool m_tailAnchored = false;
    TCode m_lineHeadCode = kDefaultLineHeadCode;
    TCode m_lineTailCode = kDefaultLineTailCode;
};

}  // namespace corvex
