// Any bytes as corvex.ini: every setting reads (defaults where the text is damaged) and a
// written key reads back while the other lines stay.
#include <cstddef>
#include <cstdint>
#include <fstream>

#include "FuzzTempDir.h"
#include "shell/IniFile.h"
#include "shell/RegManager.h"
#include "shell/Settings.h"

namespace fs = std::filesystem;
using namespace corvex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TFuzzTempDir dir("ini");
    const fs::path path = dir.path() / "corvex.ini";
    {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    TIniFile ini(path);
    (void)ini.read("Search", "MaxHitCount");

    const TRegManager reg = TRegManager::corvexIni(path);
    TSettings s;
    s.readAll(reg);
    if (s.maxHitCount < 1 || s.maxHitCount > 99999) __builtin_trap();
    if (s.copyLength < 60 || s.copyLength > 220) __builtin_trap();
    if (s.mruList.size() > static_cast<std::size_t>(TRegFiler::kMaxListCount)) __builtin_trap();

    ini.write("Others", "EditorName", "editor %s");
    if (ini.read("others", "editorname") != "editor %s") __builtin_trap();
    reg.item("MRUList").writeList({"a.cvx"});
    if (reg.item("MRUList").readList() != std::vector<std::string>{"a.cvx"}) __builtin_trap();
    ini.deleteKey("Others", "EditorName");
    return 0;
}
