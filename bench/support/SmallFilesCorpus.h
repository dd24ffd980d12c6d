#pragma once

// The generated corpus of many small files the benchmarks share: 225 MB of English-like text in
// 16,000 files of about 14 KB (d00/ .. d15/, 1,000 files each), written once into
// $TMPDIR/corvex-bench-wordlist and reused (remove the folder to regenerate).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/BenchCorpus.h"

namespace corvex::bench {

inline constexpr int kWordListFiles = 16000;
inline constexpr std::size_t kWordListFileBytes = 14063;  // 16,000 files: 225 MB
inline constexpr const char* kWordListVersion = "wordlist-v2";

inline fs::path wordListFolder() {
    return fs::temp_directory_path() / "corvex-bench-wordlist";
}

inline std::vector<std::string> ensureWordListCorpus() {
    const fs::path folder = wordListFolder();
    std::vector<std::string> files;
    for (int f = 0; f < kWordListFiles; ++f) {
        char name[40];
        std::snprintf(name, sizeof name, "d%02d/t%05d.txt", f / 1000, f);
        files.push_back((folder / name).string());
    }
    if (fs::exists(folder / kWordListVersion)) return files;
    std::printf("generating %d files of %zu bytes in %s ...\n", kWordListFiles, kWordListFileBytes,
                folder.string().c_str());
    std::fflush(stdout);
    fs::remove_all(folder);
    TWordSource words;
    for (const std::string& path : files) {
        fs::create_directories(fs::path(path).parent_path());
        // Every file ends with a line end, so a reference reading all files as one stream joins
        // no word across files.
        const std::string text = makeText(words, kWordListFileBytes - 2) + "\r\n";
        std::ofstream(path, std::ios::binary)
            .write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    std::ofstream(folder / kWordListVersion) << "done\n";
    return files;
}

}  // namespace corvex::bench
