// Any bytes as corpus.inf: parsing gives the 36 rows. One input in eight is also written out and
// read back, which must give the same rows: writing and reading the whole table again costs
// several times the first reading of a short input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/CorpusTable.h"

using namespace corvex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto rows = TCorpusTable::parse(text);
    if (rows.size() != TCorpusTable::kSlotCount) __builtin_trap();
    if (size == 0 || data[size - 1] % 8 != 0) return 0;
    if (TCorpusTable::parse(TCorpusTable::format(rows)) != rows) __builtin_trap();
    TCorpusTable t;
    t.rows() = rows;
    (void)t.copyText();
    return 0;
}
