#pragma once

#include <cstdint>

namespace corvex {

// What one scan block is: a logical line, or a sentence ended by "!", "." or "?" followed by a
// non-word byte.
enum class TScanBlock : std::uint8_t { sbLine, sbSentence };

}  // namespace corvex
