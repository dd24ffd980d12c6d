// Any bytes as a concept dictionary text file: the concepts it gives write back to a file that
// reads as the same concepts.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "semlist/ConceptTextFile.h"

using namespace corvex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto concepts = TConceptTextFile::parse(bytes);
    for (const TConcept& c : concepts)
        if (c.conceptName.empty() || c.members.empty()) __builtin_trap();
    const TExportTime time{2024, 1, 31, 13, 5};
    const std::string once = TConceptTextFile::format(concepts, time);
    const auto again = TConceptTextFile::parse(once);
    if (TConceptTextFile::format(again, time) != once) __builtin_trap();
    return 0;
}
