#pragma once

#include <string>
#include <string_view>

#include "common/TextCodec.h"

namespace corvex {

// A value of a TSV line, as every TSV output of corvex-cli writes it: a backslash, TAB, CR and
// LF inside the value are written as the two characters \\, \t, \r and \n, so that a value stays
// in its column, a row on its line, and two distinct values never print the same ("a<TAB>b"
// prints a\tb, "a b" prints a b). Every other byte is written as it is.
//
// The value's bytes are read in `encoding`: in Shift-JIS a trail byte belongs to its character,
// so the 0x5C of 表 (0x95 0x5C) is no backslash and stays as it is. Auto and Latin-1 read every
// byte alone, UTF-8 too (no byte of a multi-byte character is ASCII).
std::string tsvField(std::string_view value, TTextEncoding encoding);
void appendTsvField(std::string& out, std::string_view value, TTextEncoding encoding);

// Compares two values as tsvField writes them (-1, 0 or +1), byte by byte, without writing
// them: rows printed in this order are in the byte order of their printed text, which
// `LC_ALL=C sort` reproduces. Escaping changes the order of a few values: "a<TAB>z" sorts before
// "a b" by its bytes, but prints as a\tz, after it.
int compareTsvFields(std::string_view a, std::string_view b, TTextEncoding encoding);

}  // namespace corvex
