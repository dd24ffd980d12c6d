/*
 * Case-folds byte strings. The plain forms map each byte through the Latin-1 fold. The Shift-JIS
 * forms lower only ASCII A-Z and step over the second byte of each double-byte character.
 */
#include "engine/CharTable.h"

namespace corvex {

std::string fold(std::string_view text) {
    std::string out(text);
    foldInPlace(out);
    return out;
}

void foldInPlace(std::string& text) {
    for (char& c : text) c = fold(c);
}

std::string foldShiftJis(std::string_view text) {
    std::string out(text);
    foldShiftJisInPlace(out);
    return out;
}

void foldShiftJisInPlace(std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(text[i]);
        // Trail bytes of Shift-JIS may fall in 0x41-0x5A, so skipping them keeps a double-byte
        // character intact; a lead byte at the end just ends the loop.
        if (isLeadByte(b))
            ++i;  // the second byte belongs to the character
        else if (b >= 'A' && b <= 'Z')
            text[i] = static_cast<char>(b + 0x20);
    }
}

}  // namespace corvex
