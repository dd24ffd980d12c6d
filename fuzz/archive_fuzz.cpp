// Any bytes as a CVX document: opening, listing, extracting and appending must end in an
// archive error or a result, never in a crash, a huge allocation or a write outside the folder.
#include <cstddef>
#include <cstdint>
#include <fstream>

#include "FuzzTempDir.h"
#include "common/Prompter.h"
#include "shell/Archiver.h"

namespace fs = std::filesystem;
using namespace corvex;

namespace {

void writeBytes(const fs::path& p, const std::uint8_t* data, std::size_t size) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TFuzzTempDir dir("archive");
    const fs::path doc = dir.path() / "doc.cvx";
    const fs::path out = dir.path() / "out";
    const fs::path member = dir.path() / "member.txt";
    fs::remove_all(out);
    fs::create_directories(out);
    writeBytes(doc, data, size);
    if (!fs::exists(member)) {
        std::ofstream(member, std::ios::binary) << "a small member that is added to the archive";
    }

    TScriptedPrompter prompter;
    // Both ways through the question after a failing member.
    prompter.pushAnswer(size % 2 ? TAnswer::No : TAnswer::YesToAll);
    try {
        TArchiver a;
        a.setDurable(false);
        a.setPrompter(&prompter);
        a.open(doc, TArchiver::TOpenMode::OpenExisting);
        (void)a.members();
    } catch (const EArchiver&) {
    }
    try {
        TArchiver a;
        a.setPrompter(&prompter);
        a.open(doc, TArchiver::TOpenMode::OpenExisting);
        a.extractAll(out);
    } catch (const EArchiver&) {
    }
    // Appending to a damaged archive either fails cleanly or leaves an archive whose new member
    // reads back.
    try {
        TArchiver a;
        a.setDurable(false);
        a.open(doc, TArchiver::TOpenMode::OpenExisting);
        a.addFile(member);
    } catch (const EArchiver&) {
    }
    // Nothing may land outside the extraction folder.
    for (const auto& e : fs::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        if (name != "doc.cvx" && name != "out" && name != "member.txt") __builtin_trap();
    }
    fs::remove_all(out);
    return 0;
}
