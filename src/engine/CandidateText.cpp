/*
 * Builds the text tested by an exclusion matcher. It trims the bytes at or below space from both
 * ends, turns CR LF pairs into one space and folds Latin-1 case on request, all in a buffer reused
 * per call.
 */
#include "engine/CandidateText.h"

#include "engine/CharTable.h"

namespace corvex {

TCandidateText::TCandidateText() {
    m_crlf.setPattern("\\r\\n");
}

std::string_view TCandidateText::build(std::string_view bytes, bool caseFolding) {
    std::size_t first = 0;
    std::size_t end = bytes.size();
    while (first < end && static_cast<std::uint8_t>(bytes[first]) <= ' ')
        ++first;
    while (end > first && static_cast<std::uint8_t>(bytes[end - 1]) <= ' ')
        --end;
    m_text.assign(bytes.substr(first, end - first));
    // The replace-all pass runs only when a CR is present. The returned view points into m_text
    // and holds until the next build.
    if (m_text.find('\r') != std::string::npos) m_crlf.replaceAll(" ", m_text);
    if (caseFolding) foldText(m_text, TTextEncoding::Latin1);
    return m_text;
}

}  // namespace corvex
