// Any bytes as corvex.ini, held in memory: keys read, and a written key reads back while the
// other lines stay. One input in 32 is also read as the whole settings (defaults where the
// text is damaged, values within their bounds), which costs several times the rest: the inputs
// are chosen by a hash of all their bytes, so that the inputs the fuzzer keeps for that
// coverage do not make most of their mutations read the whole settings again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "shell/IniFile.h"
#include "shell/RegManager.h"
#include "shell/Settings.h"

using namespace corvex;

namespace {

// FNV-1a of the bytes: any change of an input draws its lot anew.
__attribute__((no_sanitize("coverage"))) std::uint32_t hashOf(const std::uint8_t* data,
                                                               std::size_t size) {
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < size; ++i)
        h = (h ^ data[i]) * 16777619u;
    return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto text = std::make_shared<std::string>(reinterpret_cast<const char*>(data), size);
    TIniFile ini(text);
    (void)ini.read("Search", "MaxHitCount");

    static TRegManager reg = TRegManager::corvexIni();
    reg.setMemory(text);
    if (hashOf(data, size) % 32 == 0) {
        TSettings s;
        s.readAll(reg);
        if (s.maxHitCount < 1 || s.maxHitCount > 99999) __builtin_trap();
        if (s.copyLength < 60 || s.copyLength > 220) __builtin_trap();
        if (s.mruList.size() > static_cast<std::size_t>(TRegFiler::kMaxListCount)) __builtin_trap();
    }
    (void)reg.item("MaxHitCount").readBoundedInteger();
    (void)reg.item("ConcordanceLineColor").readColor();
    (void)reg.item("IncludeSubfolders").readBoolean();

    ini.write("Others", "EditorName", "editor %s");
    if (ini.read("others", "editorname") != "editor %s") __builtin_trap();
    reg.item("MRUList").writeList({"a.cvx"});
    if (reg.item("MRUList").readList() != std::vector<std::string>{"a.cvx"}) __builtin_trap();
    ini.deleteKey("Others", "EditorName");
    return 0;
}
