// Saving and reopening a CVX document of 100,000 hit rows, timed beside gzip -6 / gzip -d of the
// same member files in the same run. The goal: the archive within 1.5 times gzip.
//
// The members are made once per run: a real SQLite hit table (Result.dat) of 100,000 rows
// with 220-byte concordance lines and collocates drawn from a Zipf-distributed vocabulary, a
// scanned-file table (FileInfo.dat), file.inf and state.ini.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/Archiver.h"
#include "shell/DocumentInfo.h"
#include "shell/RunFolder.h"
#include "shell/ViewState.h"

namespace fs = std::filesystem;
using namespace corvex;

namespace {

// Builds the document's member files once, then times the archiver's save and reopen and the gzip
// references against the same files, and prints their ratios. makeMembers must run before
// RunSpecifiedBenchmarks, since every benchmark reads the shared gRoot, gRun and gMembers.
// BM_ArchiveOpen writes its own document before timing, but BM_Gunzip reads the .gz files that
// BM_Gzip6 left in gRoot/gz, so it relies on that benchmark running first, as registered.
// TRecorder keeps each run's real time by name, and main looks the times up by name prefix to form
// the ratios.
constexpr int kHits = 100000;
constexpr int kFiles = 400;

// A folder per process, named with the pid, so parallel runs do not collide; main removes it at
// the end.
fs::path gRoot;
fs::path gRun;
// In the order of TRunFolder::kMembers, holding only the members that were actually written, so
// the archive and gzip benchmarks compress exactly the same files.
std::vector<fs::path> gMembers;

// SQLITE_DONE and SQLITE_ROW also count as success, because sqlite3_step returns DONE for a
// completed insert.
void check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// Pseudo-words from syllables; rank r is drawn with weight 1 / (r + 1).
class TVocabulary {
public:
    // 5000 words of one to three syllables each, so a word is at most 9 bytes. Duplicate words are
    // kept as separate ranks. The generator is held by reference, so draws continue the caller's
    // sequence and the generator must outlive the vocabulary.
    explicit TVocabulary(std::mt19937& gen) : m_gen(gen) {
        static const char* syl[] = {"ka", "ri", "to", "en", "the", "and", "ing", "er", "o",  "pa",
                                    "st", "ly", "ma", "re", "co", "ver", "al", "ti", "on", "sh"};
        std::vector<double> weights;
        for (int i = 0; i < 5000; ++i) {
            std::string w;
            const int n = 1 + static_cast<int>(gen() % 3);
            for (int k = 0; k < n; ++k) w += syl[gen() % 20];
            m_words.push_back(w);
            weights.push_back(1.0 / (i + 1));
        }
        m_dist = std::discrete_distribution<int>(weights.begin(), weights.end());
    }
    // Weight 1/(r+1) makes rank 0 twice as likely as rank 1 and ten times as likely as rank 9.
    const std::string& word() { return m_words[static_cast<std::size_t>(m_dist(m_gen))]; }

private:
    std::mt19937& m_gen;
    std::vector<std::string> m_words;
    std::discrete_distribution<int> m_dist;
};

void makeResultTable(const fs::path& path, std::mt19937& gen) {
    sqlite3* db = nullptr;
    check(sqlite3_open(path.c_str(), &db), db, "open");
    // 13 fixed columns, 10 collocate columns per side and 2 closing columns give 35, which must
    // match the 35 placeholders built below.
    std::string create =
        "CREATE TABLE Result (ID INTEGER PRIMARY KEY, Mark INTEGER, ConcordanceLine TEXT, "
        "FileID INTEGER, LineNo INTEGER, FilePos REAL, PrimaryKeyword TEXT, "
        "PrimaryKeywordBytePos INTEGER, SecondaryKeyword TEXT, SecondaryKeywordPos INTEGER, "
        "SecondaryKeywordLinePos INTEGER, WordCountBetweenKeywords INTEGER, UserNote TEXT";
    for (const char* side : {"L", "R"}) {
        for (int i = 1; i <= 5; ++i) create += ", Collocate" + std::to_string(i) + side + " TEXT";
        for (int i = 1; i <= 5; ++i)
            create += ", Collocate" + std::to_string(i) + side + "StartPos INTEGER";
    }
    create += ", CorpusNo INTEGER, PKRightDelimiters TEXT)";
    check(sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr), db, "create");
    // A single transaction around all 100,000 inserts, so they are not committed one by one.
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    std::string insert = "INSERT INTO Result VALUES (?";
    for (int i = 1; i < 35; ++i) insert += ",?";
    insert += ")";
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, insert.c_str(), -1, &st, nullptr), db, "prepare");

    TVocabulary vocab(gen);
    const std::string keyword = "corpus";
    for (int id = 1; id <= kHits; ++id) {
        std::vector<std::string> left, right;
        std::string l, r;
        // Words are prepended, so left[0] is the word next to the keyword. At 10 bytes at most per
        // word and separator, at least 10 words are drawn, and the 5 collocates below always
        // exist.
        while (l.size() < 100) {
            left.push_back(vocab.word());
            l = left.back() + " " + l;
        }
        while (r.size() < 120) {
            right.push_back(vocab.word());
            r += " " + right.back();
        }
        // The left context is at least 100 bytes, the keyword 6 and the right context at least 120
        // (with a leading space), so 226 or more bytes are cut to exactly 220: the last 100 bytes
        // of the left, the keyword, then the first 114 bytes of the right.
        const std::string line = (l.substr(l.size() - 100) + keyword + r).substr(0, 220);
        int c = 1;
        sqlite3_reset(st);
        sqlite3_bind_int(st, c++, id);
        sqlite3_bind_int(st, c++, 0);
        sqlite3_bind_text(st, c++, line.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, c++, 1 + static_cast<int>(gen() % kFiles));
        sqlite3_bind_int(st, c++, static_cast<int>(gen() % 20000));
        sqlite3_bind_double(st, c++, 0);
        sqlite3_bind_text(st, c++, keyword.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, c++, static_cast<int>(gen() % 5000000));
        sqlite3_bind_text(st, c++, "", -1, SQLITE_STATIC);
        // These bind SecondaryKeywordPos, SecondaryKeywordLinePos and WordCountBetweenKeywords;
        // the null after them is UserNote.
        for (int k = 0; k < 3; ++k) sqlite3_bind_int(st, c++, 0);
        sqlite3_bind_null(st, c++);
        // For each side, five words are bound, then their start offsets as running sums of length
        // plus one, negated on the left. For example, left words "ka" and "then" give -3 and -8.
        for (auto* words : {&left, &right}) {
            int col = 0;
            for (int i = 0; i < 5; ++i)
                sqlite3_bind_text(st, c++, (*words)[static_cast<std::size_t>(i)].c_str(), -1,
                                  SQLITE_TRANSIENT);
            for (int i = 0; i < 5; ++i) {
                col += static_cast<int>((*words)[static_cast<std::size_t>(i)].size()) + 1;
                sqlite3_bind_int(st, c++, words == &left ? -col : col);
            }
        }
        sqlite3_bind_int(st, c++, 0);
        sqlite3_bind_text(st, c++, " ", -1, SQLITE_STATIC);
        check(sqlite3_step(st), db, "insert");
    }
    sqlite3_finalize(st);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

// 400 rows, each with HitCount 100000/400 = 250, spread over 17 part folders. The CREATE and the
// BEGIN run in one exec.
void makeFileTable(const fs::path& path, std::mt19937& gen) {
    sqlite3* db = nullptr;
    check(sqlite3_open(path.c_str(), &db), db, "open");
    check(sqlite3_exec(db,
                       "CREATE TABLE FileInfo (ID INTEGER PRIMARY KEY, ifFile INTEGER, FileName "
                       "TEXT, FileSize INTEGER, HitCount INTEGER, ScanBlockSentence INTEGER);"
                       "BEGIN",
                       nullptr, nullptr, nullptr),
          db, "create");
    for (int i = 1; i <= kFiles; ++i) {
        const std::string sql = "INSERT INTO FileInfo VALUES (" + std::to_string(i) + ",1," +
                                "'/home/user/corpora/bnc/texts/part" + std::to_string(i % 17) +
                                "/file" + std::to_string(i) + ".txt'," +
                                std::to_string(gen() % 2000000) + "," +
                                std::to_string(kHits / kFiles) + ",1)";
        check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, "insert");
    }
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

void makeMembers() {
    gRoot = fs::temp_directory_path() / ("corvex-bench-archive-" + std::to_string(::getpid()));
    gRun = gRoot / "run";
    fs::create_directories(gRun);
    // A fixed seed gives the same content on every run. The file table draws from the generator
    // after the result table, so its sizes depend on that order.
    std::mt19937 gen(20240601);
    makeResultTable(gRun / "Result.dat", gen);
    makeFileTable(gRun / "FileInfo.dat", gen);
    TDocumentInfo info;
    info.setEntry("Search Result", "Number of Lines", std::to_string(kHits));
    info.setEntry("Search Result", "CVX File Name", "(no name)");
    info.save(gRun / "file.inf");
    TViewState().write(gRun / "state.ini");
    for (const char* m : TRunFolder::kMembers)
        if (fs::exists(gRun / m)) gMembers.push_back(gRun / m);
    std::uintmax_t total = 0;
    for (const auto& m : gMembers) total += fs::file_size(m);
    std::printf("members: %zu files, %.1f MB in %s\n", gMembers.size(), total / 1e6,
                gRun.c_str());
}

void saveDocument(const fs::path& doc, bool durable) {
    // The previous document is removed so each iteration writes a new file rather than adding to
    // an existing one.
    fs::remove(doc);
    TArchiver a;
    a.setDurable(durable);
    a.open(doc);
    a.addFiles(gMembers);
}

void BM_ArchiveSave(benchmark::State& state) {
    // Registered with Arg(1) and Arg(0), which yields the names BM_ArchiveSave/1 and
    // BM_ArchiveSave/0 that main looks up.
    const bool durable = state.range(0) != 0;
    const fs::path doc = gRoot / "doc.cvx";
    for (auto _ : state) saveDocument(doc, durable);
    state.counters["bytes"] = static_cast<double>(fs::file_size(doc));
}
BENCHMARK(BM_ArchiveSave)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ArchiveOpen(benchmark::State& state) {
    const fs::path doc = gRoot / "doc.cvx";
    // The document is written once, outside the timed loop. Clearing and recreating the output
    // folder happens inside the loop, so that cost is in the timing too.
    saveDocument(doc, false);
    const fs::path out = gRoot / "open";
    for (auto _ : state) {
        fs::remove_all(out);
        fs::create_directories(out);
        TArchiver a;
        a.open(doc, TArchiver::TOpenMode::OpenExisting);
        if (!a.extractAll(out)) state.SkipWithError("extraction cancelled");
    }
}
BENCHMARK(BM_ArchiveOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Single quotes keep a path with spaces as one shell argument.
std::string shellQuote(const fs::path& p) { return "'" + p.string() + "'"; }

void BM_Gzip6(benchmark::State& state) {
    const fs::path out = gRoot / "gz";
    fs::create_directories(out);
    std::string cmd;
    // All members are chained with &&, so one failing gzip stops the rest, and std::system reports
    // a nonzero status.
    for (const auto& m : gMembers) {
        if (!cmd.empty()) cmd += " && ";
        cmd += "gzip -6 -c " + shellQuote(m) + " > " + shellQuote(out / (m.filename().string() + ".gz"));
    }
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("gzip failed");
    std::uintmax_t total = 0;
    for (const auto& e : fs::directory_iterator(out)) total += e.file_size();
    state.counters["bytes"] = static_cast<double>(total);
}
BENCHMARK(BM_Gzip6)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Reads the .gz files that BM_Gzip6 wrote into gRoot/gz.
void BM_Gunzip(benchmark::State& state) {
    const fs::path in = gRoot / "gz";
    const fs::path out = gRoot / "gunzip";
    fs::create_directories(out);
    std::string cmd;
    for (const auto& m : gMembers) {
        if (!cmd.empty()) cmd += " && ";
        cmd += "gzip -dc " + shellQuote(in / (m.filename().string() + ".gz")) + " > " +
               shellQuote(out / m.filename());
    }
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("gzip -d failed");
}
BENCHMARK(BM_Gunzip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Keeps the real time of every run for the ratios printed at the end.
class TRecorder : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ms;
    // Keyed by the full run name, which begins with the function name and its argument. The value
    // is real time per iteration, in the benchmark's unit (milliseconds here).
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) ms[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    makeMembers();
    TRecorder rec;
    benchmark::RunSpecifiedBenchmarks(&rec);
    // Returns the first name in map order that starts with the prefix, or 0 when no run matched,
    // for example when a filter skipped it.
    auto get = [&](const std::string& prefix) {
        for (const auto& [name, t] : rec.ms)
            if (name.rfind(prefix, 0) == 0) return t;
        return 0.0;
    };
    const double saveSync = get("BM_ArchiveSave/1"), saveNoSync = get("BM_ArchiveSave/0"),
                 open = get("BM_ArchiveOpen"), gz = get("BM_Gzip6"), gunz = get("BM_Gunzip");
    // The ratios are printed only when both gzip references produced a time, so none of them
    // divides by zero.
    if (gz > 0 && gunz > 0) {
        std::printf("\nsave (durable)  %8.1f ms   gzip -6 %8.1f ms   ratio %.2f\n", saveSync, gz,
                    saveSync / gz);
        std::printf("save (no sync)  %8.1f ms   gzip -6 %8.1f ms   ratio %.2f\n", saveNoSync, gz,
                    saveNoSync / gz);
        std::printf("reopen          %8.1f ms   gzip -d %8.1f ms   ratio %.2f\n", open, gunz,
                    open / gunz);
        std::printf("save + reopen   %8.1f ms   gzip    %8.1f ms   ratio %.2f (goal <= 1.5)\n",
                    saveSync + open, gz + gunz, (saveSync + open) / (gz + gunz));
    }
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing after the results are printed.
    fs::remove_all(gRoot, ec);
    benchmark::Shutdown();
    return 0;
}
