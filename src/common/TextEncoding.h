#pragma once

namespace corvex {

// How the bytes of a body of text read. Latin1: a byte is a character. ShiftJIS: code page 932,
// a lead byte (0x81-0x9F, 0xE0-0xFC) and the byte after it form one character. Utf8: UTF-8.
// Auto: not decided (yet); where text must be read by characters before the decision, every
// byte is a character, as in Latin-1.
enum class TTextEncoding { Auto, ShiftJIS, Latin1, Utf8 };

}  // namespace corvex
