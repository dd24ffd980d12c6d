#pragma once

#include <string>

namespace corvex {

// Options of the primary keyword of a scan.
struct TPrimaryKeyword {
    std::string ExcludedString;
    bool AsWord = false;
    bool CaseInsensitive = false;
};

}  // namespace corvex
