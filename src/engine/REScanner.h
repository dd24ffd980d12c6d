#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/MessageCatalog.h"
#include "engine/RETypes.h"

namespace corvex {

enum class TRETokenKind {
    tkCharacter,
    tkRange,
    tkBar,
    tkOpen,
    tkClose,
    tkStar,
    tkPlus,
    tkQuestion,
    tkClassOpen,
    tkNegatedClassOpen,
    tkClassClose,
    tkDot,
    tkLineHead,
    tkLineTail,
    tkEnd,
};

struct TREToken {
    TRETokenKind kind = TRETokenKind::tkEnd;
    TCode code = 0;   // the character, or the lower bound of a range
    TCode upper = 0;  // the upper bound of a range
};

// Cuts a pattern text into tokens. Normal mode knows the metacharacters; class mode (between
// "[" or "[^" and "]") knows only "]", "-" and escapes. The tokenizer switches modes itself.
//
// The read index is 1-based and points at the next unread byte; reading at the end does not
// move it. Every syntax error is raised as ERegExpParser carrying that index, so the
// position names the byte just after the one that made the pattern wrong (or length + 1
// when the pattern ended too early).
//
// The scanner views the pattern text; the text must outlive it (TREParser keeps a copy).
class TREScanner {
  public:
    TREScanner(std::string_view pattern, TCharMode mode);

    TREToken next();

    // The current read index, 1-based; capped at 0xFFFF.
    std::uint16_t position() const;

    // Reads the escape that follows a backslash; the backslash has been read. Returns the
    // code it denotes. Shared with the replacement-text expansion.
    TCode readEscape();

    // Reads one pattern character and moves past it; kEndOfText at the end.
    std::uint32_t readChar();

    std::size_t index() const { return m_index; }
    void setIndex(std::size_t index) { m_index = index; }

  private:
    [[noreturn]] void fail(const char* message) const;
    TREToken nextNormal();
    TREToken nextInClass();
    // A class member: a character, or after a backslash the escape it begins.
    TCode readClassMember(std::uint32_t c);

    std::string_view m_text;
    std::size_t m_index = 1;
    TCharMode m_mode;
    bool m_classMode = false;
};

// The parser's messages, exactly as the user sees them (their English counterparts are in the
// message catalogue).
namespace remsg {
inline constexpr const char* kCharAfterBackslash = designedText(TMsgId::RegExpCharAfterBackslash);
inline constexpr const char* kBadHex = designedText(TMsgId::RegExpBadHex);
inline constexpr const char* kBadOctal = designedText(TMsgId::RegExpBadOctal);
inline constexpr const char* kNeedRightBracket = designedText(TMsgId::RegExpNeedRightBracket);
inline constexpr const char* kBadRange = designedText(TMsgId::RegExpBadRange);
inline constexpr const char* kBadClass = designedText(TMsgId::RegExpBadClass);
inline constexpr const char* kNeedRightParen = designedText(TMsgId::RegExpNeedRightParen);
inline constexpr const char* kNeedFactor = designedText(TMsgId::RegExpNeedFactor);
inline constexpr const char* kExtraCharacters = designedText(TMsgId::RegExpExtraCharacters);
inline constexpr const char* kBadDoubleByte = designedText(TMsgId::RegExpBadDoubleByte);
}  // namespace remsg

}  // namespace corvex
