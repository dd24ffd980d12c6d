#pragma once

#include <string>
#include <string_view>

#include "engine/LingAWKStr.h"

namespace corvex {

// The text an excluded string is tested against: the bytes of a hit (or of a secondary keyword
// candidate) without the leading and trailing bytes up to and including space, every CR LF
// turned into one space by a replace-all matcher of "\r\n", folded when the keyword folds case.
// Built only when an excluded string is set; the buffer is reused from hit to hit.
class TCandidateText {
  public:
    TCandidateText();

    std::string_view build(std::string_view bytes, bool caseFolding);
    // True when matcher finds its pattern in the candidate text of bytes.
    bool excluded(const TLingAWKStr& matcher, std::string_view bytes, bool caseFolding) {
        return matcher.match(build(bytes, caseFolding)).position != 0;
    }

  private:
    TLingAWKStr m_crlf;
    std::string m_text;
};

}  // namespace corvex
