#pragma once

#include <string_view>

namespace corvex {

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates). File-system
// names and what the user types on the command line are UTF-8 here; bytes that are not come
// from elsewhere (a name in code page 932 or Latin-1) and are never guessed at.
bool isUtf8(std::string_view s);

}  // namespace corvex
