// Any bytes as file.inf or a ".reg" menu: reading fails cleanly or gives a tree that writes
// back to a stream reading as the same tree.
#include <cstddef>
#include <cstdint>
#include <string>

#include "shell/DocumentInfo.h"
#include "shell/RegexMenu.h"
#include "shell/TreeStream.h"

using namespace corvex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TTree tree;
    try {
        tree = TTreeStream::read(bytes);
    } catch (const ETreeStream&) {
        return 0;
    }
    const std::string once = TTreeStream::write(tree);
    const std::string twice = TTreeStream::write(TTreeStream::read(once));
    if (once != twice) __builtin_trap();

    TDocumentInfo info;
    info.tree() = tree;
    (void)info.copyText();
    info.setEntry("Search Result", "Number of Lines", "1");
    info.addEntry("Corpora", "File", "*.txt");
    (void)info.hasEntry("Corpora", "File");

    TRegexMenu menu;
    menu.tree() = std::move(tree);
    (void)menu.buildMenu();
    menu.renumber();
    menu.deleteNodes({{0}, {0, 0}, {1, 2}});
    (void)menu.buildMenu();
    return 0;
}
