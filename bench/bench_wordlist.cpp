// The corpus word list over 225 MB of English-like text in 16,000 files of about 14 KB, on every
// core, beside `tr -cs A-Za-z '\n' | sort | uniq -c` over the same files in the same run (the
// page cache warm for both). Goal: at least 5 times the reference's MB/s.
//
// The generated text holds only ASCII letters, punctuation, spaces and CR LF, so both count the
// same words (case kept); the counts are compared word for word before any figure is printed.
// Also shown: the processor time of both (user and system, all threads and processes), which
// a loaded machine distorts less than the wall time; the pass on one thread; and one thread
// with a std::unordered_map<std::string> in place of the word tally (what the tally saves).
//
// The same for UTF-8: the corpus again with six lower-case letters written as letters of two or
// three bytes (v é, k ü, j ß, x ø, z ж, q 語: about 2% of the letters, as in a European language),
// counted by the UTF-8 word rule, beside the same pipeline with the bytes above 0x7F added to
// tr's letters. The only characters beyond ASCII are those letters, so both again count the same
// words, compared word for word.
//
// Run: scripts/bench.sh bench_wordlist (or build-release/bench/bench_wordlist [threads]). The
// corpora are generated once into $TMPDIR/corvex-bench-wordlist and corvex-bench-wordlist-utf8;
// remove those folders to regenerate.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/CorpusWordList.h"
#include "analysis/WordListBuilder.h"
#include "common/TextCodec.h"
#include "engine/CharTable.h"
#include "support/BenchCorpus.h"
#include "support/SmallFilesCorpus.h"

using namespace corvex;
using namespace corvex::bench;

namespace {

using TCounts = std::map<std::string, std::int64_t>;

struct TRun {
    double seconds = 0;
    double cpuSeconds = 0;  // user + system, every thread or process of the run
    TCounts counts;
};

// User and system time so far of this process (who = RUSAGE_SELF) or of its waited-for
// children and their descendants (RUSAGE_CHILDREN).
double cpuSeconds(int who) {
    rusage u{};
    ::getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

TRun runBuilder(const std::vector<std::string>& files, int threads, int passes = 3,
                TTextEncoding encoding = TTextEncoding::Latin1) {
    TRun best;
    for (int pass = 0; pass < passes; ++pass) {
        TWordListBuilder builder(threads);
        builder.setEncoding(encoding);
        const double cpu = cpuSeconds(RUSAGE_SELF);
        const auto start = std::chrono::steady_clock::now();
        const TWordListOutcome outcome = builder.build(files);
        const double s = seconds(std::chrono::steady_clock::now() - start);
        if (pass == 0 || s < best.seconds) {
            best.seconds = s;
            best.cpuSeconds = cpuSeconds(RUSAGE_SELF) - cpu;
            best.counts.clear();
            for (const auto& e : outcome.list->list.entries())
                best.counts[e.word] = e.count;
        }
    }
    return best;
}

// The same word rule and block reads, counted in a std::unordered_map, one thread.
double runPlainMap(const std::vector<std::string>& files) {
    const auto start = std::chrono::steady_clock::now();
    std::unordered_map<std::string, std::int64_t> counts;
    std::vector<char> block(1 << 20);
    std::string word;
    for (const std::string& path : files) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0) continue;
        word.clear();
        for (ssize_t n; (n = ::read(fd, block.data(), block.size())) > 0;) {
            for (ssize_t i = 0; i < n; ++i) {
                if (isWordChar(block[static_cast<std::size_t>(i)])) {
                    word += block[static_cast<std::size_t>(i)];
                } else if (!word.empty()) {
                    ++counts[word];
                    word.clear();
                }
            }
        }
        if (!word.empty()) ++counts[word];
        ::close(fd);
    }
    const double s = seconds(std::chrono::steady_clock::now() - start);
    if (counts.size() == 1) std::puts("");
    return s;
}

// tr | sort | uniq -c over the files (one cat through xargs), best of two; `letters` is tr's set
// of word bytes.
TRun runReference(const std::vector<std::string>& files, const char* letters = "A-Za-z") {
    const std::string list = (wordListFolder() / "files.lst").string();
    {
        std::ofstream out(list, std::ios::binary);
        for (const std::string& f : files)
            out << f << '\0';
    }
    const std::string command = "xargs -0 cat < '" + list + "' | LC_ALL=C tr -cs '" + letters +
                                "' '\\n' | LC_ALL=C sort | "
                                "LC_ALL=C uniq -c";
    TRun best;
    for (int pass = 0; pass < 2; ++pass) {
        TCounts counts;
        const double cpu = cpuSeconds(RUSAGE_CHILDREN);
        const auto start = std::chrono::steady_clock::now();
        FILE* out = ::popen(command.c_str(), "r");
        if (!out) return {};
        char row[4096];
        while (std::fgets(row, sizeof row, out)) {
            char* end = nullptr;
            const long long n = std::strtoll(row, &end, 10);
            while (*end == ' ')
                ++end;
            std::string w(end);
            while (!w.empty() && (w.back() == '\n' || w.back() == '\r'))
                w.pop_back();
            if (!w.empty()) counts[w] += n;
        }
        ::pclose(out);
        const double s = seconds(std::chrono::steady_clock::now() - start);
        if (pass == 0 || s < best.seconds)
            best = {s, cpuSeconds(RUSAGE_CHILDREN) - cpu, std::move(counts)};
    }
    return best;
}

// The word-list corpus with six lower-case letters written in UTF-8 (see the top), generated
// once beside it.
std::vector<std::string> ensureUtf8WordListCorpus(const std::vector<std::string>& latin1) {
    const fs::path from = wordListFolder();
    const fs::path folder = fs::temp_directory_path() / "corvex-bench-wordlist-utf8";
    std::vector<std::string> files;
    for (const std::string& f : latin1)
        files.push_back((folder / fs::relative(f, from)).string());
    const fs::path done = folder / (std::string(kWordListVersion) + "-utf8-v1");
    if (fs::exists(done)) return files;
    std::printf("generating the UTF-8 corpus in %s ...\n", folder.string().c_str());
    std::fflush(stdout);
    fs::remove_all(folder);
    for (std::size_t i = 0; i < latin1.size(); ++i) {
        std::ifstream in(latin1[i], std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        std::string out;
        out.reserve(text.size() + text.size() / 16);
        for (char c : text) {
            switch (c) {
                case 'v':
                    out += "\xc3\xa9";
                    break;
                case 'k':
                    out += "\xc3\xbc";
                    break;
                case 'j':
                    out += "\xc3\x9f";
                    break;
                case 'x':
                    out += "\xc3\xb8";
                    break;
                case 'z':
                    out += "\xd0\xb6";
                    break;
                case 'q':
                    out += "\xe8\xaa\x9e";
                    break;
                default:
                    out += c;
            }
        }
        fs::create_directories(fs::path(files[i]).parent_path());
        std::ofstream(files[i], std::ios::binary)
            .write(out.data(), static_cast<std::streamsize>(out.size()));
    }
    std::ofstream(done) << "done\n";
    return files;
}

// The builder beside the reference on one corpus; false when their counts differ.
bool compare(const char* name, const std::vector<std::string>& files, int threads,
             TTextEncoding encoding, const char* letters) {
    std::uint64_t bytes = 0;
    for (const std::string& f : files)
        bytes += fs::file_size(f);
    plainRead(files);  // warm the page cache
    const double readSeconds = plainRead(files);
    std::printf("%s corpus: %zu files, %.1f MB; plain read (one thread) %.0f MB/s\n", name,
                files.size(), static_cast<double>(bytes) / 1e6, mbPerSecond(bytes, readSeconds));

    const TRun ours = runBuilder(files, threads, 3, encoding);
    const TRun reference = runReference(files, letters);
    if (ours.counts != reference.counts) {
        std::printf("MISMATCH: corvex counted %zu distinct words, the reference %zu\n",
                    ours.counts.size(), reference.counts.size());
        return false;
    }
    std::int64_t tokens = 0;
    for (const auto& [w, n] : ours.counts)
        tokens += n;
    std::printf("both counted %lld words, %zu distinct\n\n", static_cast<long long>(tokens),
                ours.counts.size());

    const double mine = mbPerSecond(bytes, ours.seconds);
    const double theirs = mbPerSecond(bytes, reference.seconds);
    std::printf("corvex word list, %d thread(s)      %7.0f MB/s (%.2f s; %.2f s of processor)\n",
                threads, mine, ours.seconds, ours.cpuSeconds);
    const std::string label = std::string("tr '") + letters + "' | sort | uniq -c";
    std::printf("%-37s%7.0f MB/s (%.2f s; %.2f s of processor)\n", label.c_str(), theirs,
                reference.seconds, reference.cpuSeconds);
    std::printf("ratio %.1f (goal 5.0) %s\n\n", mine / theirs,
                mine / theirs >= 5 ? "met" : "NOT MET");

    const TRun single = runBuilder(files, 1, 3, encoding);
    std::printf("corvex word list, 1 thread           %7.0f MB/s\n\n",
                mbPerSecond(bytes, single.seconds));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int threads = argc > 1 ? std::atoi(argv[1]) : TWordListBuilder::coreCount();
    const std::vector<std::string> files = ensureWordListCorpus();
    if (!compare("Latin-1", files, threads, TTextEncoding::Latin1, "A-Za-z")) return 1;

    std::uint64_t bytes = 0;
    for (const std::string& f : files)
        bytes += fs::file_size(f);
    const double plainMap = runPlainMap(files);
    std::printf("unordered_map count, 1 thread        %7.0f MB/s\n\n",
                mbPerSecond(bytes, plainMap));

    const std::vector<std::string> utf8 = ensureUtf8WordListCorpus(files);
    if (!compare("UTF-8", utf8, threads, TTextEncoding::Utf8, "A-Za-z\\200-\\377")) return 1;
    return 0;
}
