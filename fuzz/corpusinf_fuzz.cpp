// Any bytes as corpus.inf: parsing gives the 36 rows, and writing them reads back unchanged.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/CorpusTable.h"

using namespace corvex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto rows = TCorpusTable::parse(text);
    if (rows.size() != TCorpusTable::kSlotCount) __builtin_trap();
    if (TCorpusTable::parse(TCorpusTable::format(rows)) != rows) __builtin_trap();
    TCorpusTable t;
    t.rows() = rows;
    (void)t.copyText();
    return 0;
}
