// Deleting half of a large result and taking the deletion back, as the main result panel does
// it: the grid's model with every row in memory (as after opening a document), half the lines
// deleted (a step of the undo log, the rows moved out of Result.dat), then "Undo Delete" (the
// rows moved back and merged into the rows shown, the order sorted again).
//
// Reference, measured in the same run: opening the result (every row read into memory and put
// in order), and the memory the rows take then. Goal: delete + undo take no more than twice the
// time of the open, and the process's peak memory stays within 15 % of what the open left (no
// second copy of the rows, shown or deleted, is held).
//
//   bench_undo [FILE.cvx | FOLDER]
//                          a document (unpacked first), or a folder holding Result.dat (and
//                          FileInfo.dat) of a result, copied first and left as it was. Without
//                          either, 2,000,000 generated lines are used.
#include <QGuiApplication>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "concordance/RowSorter.h"
#include "concordance/SortKeys.h"
#include "concordance/ui/ConcordanceModel.h"
#include "search/DeletionLog.h"
#include "search/HitTable.h"
#include "search/HitWriter.h"
#include "shell/DocumentCheck.h"
#include "support/BenchLines.h"

namespace fs = std::filesystem;
using namespace corvex;
using TClock = std::chrono::steady_clock;

namespace {

// VmRSS and VmHWM of this process, in MiB.
struct TMemory {
    double rss = 0, peak = 0;
};

TMemory memory() {
    std::ifstream status("/proc/self/status");
    TMemory m;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) m.rss = std::atof(line.c_str() + 6) / 1024;
        if (line.rfind("VmHWM:", 0) == 0) m.peak = std::atof(line.c_str() + 6) / 1024;
    }
    return m;
}

// The peak is measured from here on.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double seconds(TClock::time_point since) {
    return std::chrono::duration<double>(TClock::now() - since).count();
}

void generate(const fs::path& folder, std::size_t n) {
    THitTable table;
    table.create(folder);
    table.close();
    TFileInfoTable files;
    files.create(folder);
    files.appendFile("/corpus/generated.txt", 1, false);
    files.close();
    THitWriter writer(folder / THitTable::kFileName);
    bench::TWords words(2024);
    for (std::size_t i = 0; i < n; ++i) {
        THitRow r;
        r.id = static_cast<std::int64_t>(i + 1);
        r.fileId = 1;
        r.lineNo = static_cast<std::int64_t>(i % 5000);
        r.primaryKeyword = "love";
        std::string left;
        for (int k = 0; k < 5; ++k) {
            r.collocateL[static_cast<std::size_t>(k)] = words.word();
            r.collocateR[static_cast<std::size_t>(k)] = words.word();
            left = r.collocateL[static_cast<std::size_t>(k)] + " " + left;
        }
        std::string line = std::string(99 > left.size() ? 99 - left.size() : 0, ' ') + left;
        line.resize(99, ' ');
        line += "love";
        for (const auto& w : r.collocateR)
            line += " " + w;
        line.resize(220, ' ');
        r.concordanceLine = std::move(line);
        writer.add(std::move(r));
    }
    writer.flush();
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    const fs::path work =
        fs::temp_directory_path() / ("corvex-bench-undo-" + std::to_string(::getpid()));
    fs::create_directories(work);
    if (argc > 1 && fs::path(argv[1]).extension() == ".cvx") {
        unpackDocument(argv[1], work);
    } else if (argc > 1) {
        for (const char* f : {THitTable::kFileName, TFileInfoTable::kFileName})
            if (fs::exists(fs::path(argv[1]) / f)) fs::copy_file(fs::path(argv[1]) / f, work / f);
    } else {
        generate(work, 2000000);
    }

    const TMemory start = memory();
    THitTable hits;
    hits.open(work);
    TFileInfoTable files;
    files.open(work);
    TDeletionLog log(work);
    TConcordanceModel model;
    model.setDeletionLog(&log);
    TSortKeys keys;
    keys.setKeys({TSortKey::Collocate1R, TSortKey::None, TSortKey::None});

    // Reference: the open, as a document is shown.
    resetPeak();
    auto t = TClock::now();
    model.openStreaming(hits, files, TTextEncoding::Latin1);
    model.loadAll();
    model.setOrder(TRowOrder::flat(TRowSorter(keys, TTextEncoding::Latin1).sort(model.source())));
    const double openSeconds = seconds(t);
    const TMemory opened = memory();
    const std::size_t lines = model.rows().size();

    // Every other line deleted: one step.
    std::vector<std::int64_t> ids;
    for (std::size_t i = 0; i < lines; i += 2)
        ids.push_back(model.rows()[i].id);
    resetPeak();
    t = TClock::now();
    std::vector<std::int64_t> remap;
    if (!model.removeHits(ids, &remap)) return 1;
    model.setOrder(TRowOrder::flat(TRowSorter(keys, TTextEncoding::Latin1).sort(model.source())));
    const double deleteSeconds = seconds(t);
    const TMemory deleted = memory();
    ids = {};
    ids.shrink_to_fit();

    // Undo.
    resetPeak();
    t = TClock::now();
    const std::vector<std::int64_t> back = model.restoreHits(&remap);
    model.setOrder(TRowOrder::flat(TRowSorter(keys, TTextEncoding::Latin1).sort(model.source())));
    const double undoSeconds = seconds(t);
    const TMemory undone = memory();

    std::printf("lines %zu, deleted and brought back %zu, now %zu\n", lines, back.size(),
                model.rows().size());
    std::printf("before open     rss %8.1f MiB\n", start.rss);
    std::printf("open (ref)      %7.2f s   rss %8.1f MiB   peak %8.1f MiB\n", openSeconds,
                opened.rss, opened.peak);
    std::printf("delete half     %7.2f s   rss %8.1f MiB   peak %8.1f MiB\n", deleteSeconds,
                deleted.rss, deleted.peak);
    std::printf("undo            %7.2f s   rss %8.1f MiB   peak %8.1f MiB\n", undoSeconds,
                undone.rss, undone.peak);
    const double rows = opened.rss - start.rss;
    std::printf(
        "rows in memory  %8.1f MiB; peak of delete %+.1f %%, of undo %+.1f %% of the open's "
        "rss\n",
        rows, 100 * (deleted.peak - opened.rss) / opened.rss,
        100 * (undone.peak - opened.rss) / opened.rss);
    std::printf("delete + undo   %.2f x the open\n", (deleteSeconds + undoSeconds) / openSeconds);
    const bool whole = back.size() == (lines + 1) / 2 && model.rows().size() == lines;
    model.close();
    hits.close();
    files.close();
    std::error_code ec;
    fs::remove_all(work, ec);
    return whole ? 0 : 1;
}
