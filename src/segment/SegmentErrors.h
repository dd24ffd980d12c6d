#pragma once

#include <stdexcept>
#include <string>

namespace corvex {

// A segmentation that cannot start or cannot go on: a folder that is missing, unsuitable or
// unwritable, no file to segment, MeCab without a usable dictionary, a write that failed. The
// message says which and why (English, with the path concerned).
class ESegment : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace corvex
