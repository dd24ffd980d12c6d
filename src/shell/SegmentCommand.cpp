/*
 * Runs the "segment" subcommand: parseArgs turns the words after "segment" into a TSegmentRequest,
 * TCorpusSegmenter runs it, and a console observer reports progress and unreadable files on the
 * error stream. Bad arguments, an ESegment thrown by the run, or any unreadable file each end with
 * status 2. The progress bar is drawn with carriage returns and is erased before any other line is
 * printed, so messages never land in the middle of the bar. The cancel flag handed to the run is a
 * const false, so nothing here ever stops a run early.
 */
#include "shell/SegmentCommand.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <iomanip>
#include <ostream>

#include "segment/CorpusSegmenter.h"
#include "segment/SegmentErrors.h"

namespace corvex {

namespace {

const char* kUsage =
    "segment: writes a copy of every corpus file of SOURCE into the new folder DEST with the\n"
    "words of Japanese text separated by one space (MeCab's words; everything else kept byte\n"
    "for byte, line breaks included), so that a search finds words inside running text.\n"
    "  corvex-cli segment [--threads N] [--mask M] [--subfolders] [--encoding E] SOURCE DEST\n"
    "      --threads N            workers, 1..256 (default: one per core)\n"
    "      --mask M               file mask, as in the file box (default *.*)\n"
    "  -s, --subfolders           include subfolders (the copies keep their relative paths)\n"
    "      --encoding E           auto (default): files that read as Japanese UTF-8 or as\n"
    "                             Shift-JIS are segmented in their encoding, the others copied\n"
    "                             unchanged; shift_jis or utf-8: every file is segmented in\n"
    "                             that encoding; latin-1: every file is copied unchanged\n"
    "  DEST must be new or empty and must not lie inside SOURCE; SOURCE is only read.\n"
    "\n"
    "Exit status of segment: 0 every file written, 2 bad input or an error.\n";

// Lowercases byte by byte; the cast to unsigned char keeps bytes above 127 out of the negative
// values that std::tolower does not accept.
std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Returns an error text, or "" when the arguments are good.
std::string parseArgs(const std::vector<std::string>& args, TSegmentRequest& r) {
    std::vector<std::string> positional;
    // A value lambda that consumes an option's value advances i, so a value such as the mask
    // "*.txt" is never also taken as a positional folder.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& into) {
            // An option given as the last word has no value, and the caller turns this into its
            // own error text.
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        std::string v;
        if (a == "--threads") {
            // Only one to three plain digits get through, so std::stoi cannot throw on a sign,
            // letters or overflow; "0400" fails here on length, while "300" passes and is caught
            // by the range check.
            if (!value(v) || v.empty() || v.size() > 3 ||
                !std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return "--threads takes 1 to 256";
            r.threads = std::stoi(v);
            if (r.threads < 1 || r.threads > 256) return "--threads takes 1 to 256";
        } else if (a == "--mask") {
            if (!value(r.fileMask) || r.fileMask.empty()) return "--mask needs a file mask";
        } else if (a == "-s" || a == "--subfolders") {
            r.subfolders = true;
        } else if (a == "--encoding") {
            if (!value(v)) return "--encoding takes auto, shift_jis, utf-8 or latin-1";
            // Encoding names compare case-insensitively, so "UTF-8" and "Shift_JIS" are accepted,
            // but "utf8" without a dash is not.
            v = lower(v);
            if (v == "auto")
                r.encoding = TTextEncoding::Auto;
            else if (v == "shift_jis" || v == "shift-jis")
                r.encoding = TTextEncoding::ShiftJIS;
            else if (v == "utf-8")
                r.encoding = TTextEncoding::Utf8;
            else if (v == "latin-1")
                r.encoding = TTextEncoding::Latin1;
            else
                return "--encoding takes auto, shift_jis, utf-8 or latin-1";
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" is only one character long, so it falls through and counts as a
            // positional folder name.
            return "unknown option " + a;
        } else {
            positional.push_back(a);
        }
    }
    // Exactly two positionals are required, taken in order as SOURCE then DEST; any third word is
    // an error rather than being ignored.
    if (positional.size() != 2) return "segment needs a SOURCE and a DEST folder";
    r.sourceFolder = positional[0];
    r.destinationFolder = positional[1];
    return "";
}

// Reasons for unreadable files on the error stream; a progress bar there while it is a
// terminal.
class TConsoleSegmentObserver : public TSegmentObserver {
  public:
    TConsoleSegmentObserver(std::ostream& err, bool terminal) : m_err(err), m_terminal(terminal) {}

    void segmentStarted(std::int64_t fileCount, std::uint64_t totalBytes) override {
        m_files = fileCount;
        // The floor of 1 keeps the percentage division in segmentProgress from dividing by zero
        // when the corpus has no bytes.
        m_total = std::max<std::uint64_t>(totalBytes, 1);
    }
    void segmentProgress(std::int64_t filesDone, std::uint64_t bytesDone) override {
        if (!m_terminal) return;
        const int percent =
            static_cast<int>(std::min<std::uint64_t>(bytesDone * 100 / m_total, 100));
        // m_percent and m_done start at -1, so the first call always draws; after that the bar is
        // redrawn only when the percentage or the file count changes.
        if (percent == m_percent && filesDone == m_done) return;
        m_percent = percent;
        m_done = filesDone;
        const int width = 30;
        const int filled = percent * width / 100;
        m_err << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
              << std::string(static_cast<std::size_t>(width - filled), ' ') << "] " << std::setw(3)
              << percent << "%  file " << filesDone << "/" << m_files << "   " << std::flush;
        m_drawn = true;
    }
    void fileDone(const std::string& relativePath, TSegmentFileResult result,
                  const std::string& reason) override {
        // Segmented and copied files print nothing; only files that could not be read are
        // reported, each with the reason it was given.
        if (result != TSegmentFileResult::Unreadable) return;
        // The bar has no line break, so it is wiped first; otherwise the message would be written
        // over what is left of it.
        clear();
        m_err << "Cannot read " << relativePath << ": " << reason << "\n";
    }
    void clear() {
        // Overwrites the line with 72 spaces and returns to column 0; m_drawn stays false until
        // the next draw, so repeated clears print nothing.
        if (m_terminal && m_drawn) m_err << "\r" << std::string(72, ' ') << "\r" << std::flush;
        m_drawn = false;
    }

  private:
    std::ostream& m_err;
    bool m_terminal;
    bool m_drawn = false;
    std::int64_t m_files = 0, m_done = -1;
    std::uint64_t m_total = 1;
    int m_percent = -1;
};

}  // namespace

const char* segmentCommandUsage() {
    return kUsage;
}

int runSegmentCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                      bool errIsTerminal) {
    TSegmentRequest request;
    // On a parse error nothing is segmented; the message is followed by a pointer to the help
    // text.
    if (auto problem = parseArgs(args, request); !problem.empty()) {
        err << "corvex-cli: " << problem << "\n"
            << "Try 'corvex-cli --help'.\n";
        return 2;
    }
    TConsoleSegmentObserver observer(err, errIsTerminal);
    const std::atomic<bool> cancel{false};
    TSegmentSummary summary;
    try {
        summary = TCorpusSegmenter(request).run(observer, cancel);
    } catch (const ESegment& e) {
        // The bar is erased before the error text, so the text starts on a clean line.
        observer.clear();
        err << "corvex-cli: " << e.what() << "\n";
        return 2;
    }
    // The bar is erased before the summary, even though the summary goes to out, because both
    // streams may share one terminal.
    observer.clear();
    out << summary.segmented << " file(s) segmented, " << summary.copiedUnchanged
        << " copied unchanged (not Japanese), into " << summary.destination << "\n";
    // Unreadable files make the status 2 even though the summary line above has already been
    // printed.
    if (summary.unreadable > 0) {
        err << summary.unreadable << " file(s) could not be read and have no copy.\n";
        return 2;
    }
    return 0;
}

}  // namespace corvex
