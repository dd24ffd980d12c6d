#pragma once

#include <string>
#include <string_view>

namespace corvex {

// Corpus bytes and settings texts are code page 932 or Latin-1, or UTF-8 for a UTF-8 corpus;
// windows and terminals want Unicode. This is the one place where bytes become UTF-8 and back.
enum class TTextEncoding { Auto, ShiftJIS, Latin1, Utf8 };

// "Auto", "Shift_JIS", "Latin-1" or "UTF-8" (the Others/TextEncoding setting); anything else is
// Auto.
TTextEncoding textEncodingFromName(std::string_view name);
const char* textEncodingName(TTextEncoding e);

// True when the bytes decode as valid code page 932 and hold at least one double-byte
// character.
bool looksLikeShiftJis(std::string_view bytes);


// The encoding to show bytes with: Auto picks Shift-JIS when the sample looks like it,
// else Latin-1.
TTextEncoding displayEncoding(TTextEncoding setting, std::string_view sample);

// Bytes to UTF-8. Under Auto the bytes themselves are the sample. Invalid code page 932
// sequences become U+FFFD. Under Utf8 the bytes are UTF-8 already: bytes of no character and
// the stand-in a UTF-8 search reads them as (SUB) become U+FFFD.
std::string bytesToUtf8(std::string_view bytes, TTextEncoding e);

// UTF-8 typed by the user to bytes. Under Auto: Latin-1 when every character has a Latin-1
// byte, else code page 932. Characters the encoding lacks become "?".
std::string utf8ToBytes(std::string_view utf8, TTextEncoding e);

}  // namespace corvex
