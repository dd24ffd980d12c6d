// Any bytes as a document's corpus word list (WordList.bin): reading gives no list or a list
// whose bytes read back as the same list.
#include <cstddef>
#include <cstdint>
#include <string>

#include "analysis/WordListFile.h"

using namespace corvex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto list = TWordListFile::parse(bytes);
    if (!list) return 0;
    const std::string once = TWordListFile::serialize(*list);
    const auto again = TWordListFile::parse(once);
    if (!again || TWordListFile::serialize(*again) != once) __builtin_trap();
    if (again->list.total() != list->list.total() || again->files != list->files ||
        again->list.utf8 != list->list.utf8)
        __builtin_trap();
    (void)list->list.folded(TTextEncoding::ShiftJIS).byCount();
    (void)list->list.folded(TTextEncoding::Utf8).byCount();
    (void)list->list.prefixFrequency("a");
    return 0;
}
