#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/RE_DFA.h"

namespace corvex {

// The code the corpus buffer returns for a byte read on its own: TAB, LF, CR and NUL read as a
// space, every other byte as itself, folded when the scan folds case. (A CR LF pair is one code,
// a space, as well.)
using TScanCodes = std::array<std::uint8_t, 256>;
const TScanCodes& scanCodes(bool caseFolding);

// What the keyword scanner may skip for one primary automaton, chosen once per pattern:
//
// - The needle: bytes every accepted attempt must contain one after the other. It comes from the
//   automaton itself: the states every path to acceptance passes (the dominators of acceptance)
//   form a chain, and where a non-accepting link of that chain leaves only by one small set of
//   codes to the next link, those codes are consumed by every hit's attempt. For the as-word
//   pattern "(^|D)cat(D|$)" the needle is "cat" (with "C", "A", "T" when the text is folded).
//   Codes that are a space never enter the needle, so a needle occurrence in the codes is always
//   the same number of consecutive bytes in the window (a CR LF pair is never part of it).
// - The barrier bytes: bytes whose code has no move from any state the attempt can be in, start
//   state included. After reading one, the scanner's loop is idle whatever came before, so a
//   scan that lands on a barrier byte needs no history at all. CR is never a barrier (the loop
//   reads a CR LF pair whole).
//
// So when the loop is idle at offset i and the next needle occurrence begins at q, no hit can
// begin before q's attempt, and that attempt begins after the last barrier byte p in (i, q): the
// loop may jump from i to p (the buffer counting the lines of the bytes passed) and go on from
// there exactly as it would have. The needle is searched sixteen bytes a step (two of its
// positions compared at once, the rarest ones in English text); every candidate is checked
// against the whole needle before it is reported.
class TScanPrefilter {
  public:
    static constexpr int kMaxCodesPerPosition = 4;

    // Analyses dfa (byte mode) for a scan whose codes are scanCodes(caseFolding). evenIfCommon
    // (for tests) makes any needle with barrier bytes active.
    void build(const TRE_DFA& dfa, bool caseFolding, bool evenIfCommon = false);

    // True when skipping pays: there is a needle, its rarest positions are rare enough in
    // ordinary text, and some byte is a barrier.
    bool active() const { return m_active; }
    bool hasNeedle() const { return !m_positions.empty(); }
    int needleLength() const { return static_cast<int>(m_positions.size()); }
    // The needle as codes (the smallest code of each position), for diagnostics and tests.
    const std::string& needleText() const { return m_needleText; }
    bool barrier(std::uint8_t b) const { return m_barrier[b]; }
    int barrierCount() const;

    // The first offset q in [from, lastStart] at which the needle stands in w (bytes q .. q + length
    // - 1, all readable), or lastStart + 1 when there is none.
    int findNeedle(const std::uint8_t* w, int from, int lastStart) const;

  private:
    // How one needle position is compared sixteen bytes at a time.
    struct TProbe {
        int offset = 0;
        std::uint8_t kind = 0;  // 1: equal to v[0]; 2: (byte | 0x20) equal to v[0]; 3, 4: any of v[0..kind-2]
        std::uint8_t v[3]{};
    };

    bool matchesAt(const std::uint8_t* w, int q) const;

    std::vector<std::array<bool, 256>> m_positions;
    std::array<bool, 256> m_barrier{};
    std::string m_needleText;
    TProbe m_probes[2];
    int m_probeCount = 0;
    bool m_active = false;
};

}  // namespace corvex
