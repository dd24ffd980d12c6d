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

}  // namespace corvex
