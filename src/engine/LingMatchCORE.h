#pragma once

#include <cstddef>
#include <string_view>

#include "engine/LingRegularExpression.h"

namespace corvex {

// The end-of-line character a line-tail anchor stands before: CR (the system's own choice
// everywhere) or LF.
enum TLineSeparator { mcls_CRLF, mcls_LF };

// The matching core over the current automaton: longest match from a state, match at a
// line head, and the two searches (without anchors and with them). All positions are byte
// indexes into the text; in double-byte mode a lead byte and its trail byte are read as one
// character.
class TLingMatchCORE : public TLingRegularExpression {
  public:
    using TLingRegularExpression::TLingRegularExpression;

    void setLineSeparator(TLineSeparator separator) { m_lineSeparator = separator; }
    TLineSeparator lineSeparator() const { return m_lineSeparator; }

    // Single-byte text (Latin-1): in byte mode every byte is a character, and the searches
    // step one byte at a time instead of over a Shift-JIS lead byte and the byte after it, so
    // a match may start after an accented letter such as 0xE9. Off by default.
    void setSingleByteText(bool on) { m_singleByteText = on; }
    bool singleByteText() const { return m_singleByteText; }

  protected:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    struct TFound {
        std::size_t position = kNone;  // 0-based; kNone when nothing matched
        std::size_t length = 0;
        bool found() const { return position != kNone; }
    };

    // The end of the longest match that starts at pos in state, or kNone. A line-tail move
    // counts wherever the walk stands before the end-of-line character or the end of the
    // text: the match may end there without consuming anything.
    std::size_t longestMatch(TRE_DFA::TState state, std::string_view text, std::size_t pos) const;
    // As longestMatch from the start state, with pos taken to be a line head.
    std::size_t matchAtLineHead(std::string_view text, std::size_t pos) const;
    // Leftmost start (stepping whole characters; two bytes over a lead byte in both modes),
    // longest end.
    TFound searchWithoutAnchors(std::string_view text) const;
    // The same, honouring line heads (the beginning of the text when lineHeadAtStart, and
    // every byte after LF) and the empty match at the end of the text before which a
    // line-tail anchor stands.
    TFound searchWithAnchors(std::string_view text, bool lineHeadAtStart) const;

    std::uint32_t endOfLine() const { return m_lineSeparator == mcls_CRLF ? 13 : 10; }

    // Bytes from pos to the next start position of a search (see charStep).
    std::size_t stepAt(std::string_view text, std::size_t pos) const {
        return m_singleByteText ? 1 : charStep(text, pos);
    }

  private:
    TLineSeparator m_lineSeparator = mcls_CRLF;
    bool m_singleByteText = false;
};

}  // namespace corvex
