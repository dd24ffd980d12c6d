#include "shell/RunFolder.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <random>
#include <sstream>
#include <system_error>
#include <vector>

#include "analysis/WordListFile.h"
#include "search/ScannedFiles.h"
#include "shell/Archiver.h"
#include "shell/DocumentCheck.h"
#include "shell/ExitCleanup.h"
#include "shell/FileContent.h"
#include "shell/IniFile.h"
#include "shell/RegFiler.h"
#include "shell/RegManager.h"

namespace corvex {

namespace fs = std::filesystem;

namespace {

constexpr int kRunFolderNames = 10000;

std::string firstLine(const fs::path& file, std::size_t max) {
    const auto text = readFileContent(file);
    if (!text) return {};
    std::string line = text->substr(0, std::min(max, text->find('\n')));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

// Field 22 of /proc/<pid>/stat: when the process started, in clock ticks after boot. Together
// with the pid it names one process: a pid used again later has another start time.
std::optional<std::string> startTimeOf(long pid) {
    const auto stat = readFileContent("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return std::nullopt;
    const std::size_t close = stat->rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(stat->substr(close + 1));
    std::string field;
    for (int i = 3; i <= 22; ++i)
        if (!(fields >> field)) return std::nullopt;
    return field;
}

bool isRunFolderName(const std::string& name) {
    if (name.empty() || name.size() > 4) return false;
    for (char c : name)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

TRunOwner TRunOwner::self() {
    TRunOwner o;
    o.pid = static_cast<long>(::getpid());
    o.startTime = startTimeOf(o.pid).value_or("");
    o.bootId = firstLine("/proc/sys/kernel/random/boot_id", 64);
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0) o.host = host;
    return o;
}

std::string TRunOwner::text() const {
    auto word = [](const std::string& s) { return s.empty() ? std::string("-") : s; };
    return std::to_string(pid) + " " + word(startTime) + " " + word(bootId) + " " + word(host) +
           "\n";
}

TRunOwner TRunOwner::parse(std::string_view text) {
    TRunOwner o;
    std::istringstream in{std::string(text.substr(0, 1024))};
    std::string pid;
    in >> pid >> o.startTime >> o.bootId >> o.host;
    for (std::string* s : {&o.startTime, &o.bootId, &o.host})
        if (*s == "-") s->clear();
    try {
        std::size_t used = 0;
        o.pid = std::stol(pid, &used);
        if (used != pid.size()) o.pid = 0;
    } catch (const std::exception&) {
        o.pid = 0;
    }
    return o;
}

bool TRunOwner::alive(const TRunOwner& me) const {
    if (!host.empty() && !me.host.empty() && host != me.host) return true;
    if (!bootId.empty() && !me.bootId.empty() && bootId != me.bootId) return false;
    if (pid <= 0) return false;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
    if (!startTime.empty()) {
        const auto now = startTimeOf(pid);
        if (now && *now != startTime) return false;  // the pid belongs to another process now
    }
    return true;
}

namespace {

bool isFolder(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// Creates the folder (and its parents); false when that is not possible.
bool makeFolder(const fs::path& p) {
    std::error_code ec;
    fs::create_directories(p, ec);
    return isFolder(p);
}

}  // namespace

void TRunFolder::prepare(const TRegManager& settings, const fs::path& programFolder) {
    const std::string setting = settings.item("WorkFolder").readString();
    // A relative setting (written by hand, or by an older version) names a folder under the
    // program folder, never one under wherever this run was started.
    fs::path work = setting;
    if (!setting.empty() && work.is_relative()) work = (programFolder / work).lexically_normal();
    if (setting.empty() || (!isFolder(work) && !makeFolder(work))) {
        work = programFolder / "work";
        if (!isFolder(work)) fs::create_directories(work);  // throws the system's error
    }
    try {
        settings.item("WorkFolder").writeString(work.string());
    } catch (const EIniFile&) {
        // The folder is usable even when the settings file cannot record it.
    }
    removeAbandoned(work);
    const std::string owner = TRunOwner::self().text();

    // One generator seeded from the clock; a name is taken by creating its folder, so a folder
    // made meanwhile by another run is never shared.
    std::mt19937 gen(static_cast<std::mt19937::result_type>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<int> draw(0, kRunFolderNames - 1);
    auto tryName = [&](int n) {
        const fs::path candidate = work / std::to_string(n);
        std::error_code ec;
        if (fs::create_directory(candidate, ec)) {
            m_work = work;
            m_run = candidate;
            TExitCleanup::add(candidate);
            TExitCleanup::add(ownerPath(candidate));
            try {
                replaceFileContent(ownerPath(candidate), owner);
            } catch (const std::system_error&) {
                // Without the record the folder still serves; a later start leaves it alone
                // for a day.
            }
            return true;
        }
        if (ec && ec != std::errc::file_exists)
            throw fs::filesystem_error("Cannot create the run folder", candidate, ec);
        return false;
    };
    for (int attempt = 0; attempt < 4 * kRunFolderNames; ++attempt)
        if (tryName(draw(gen))) return;
    // Nearly every name is taken: look for a free one in order.
    for (int n = 0; n < kRunFolderNames; ++n)
        if (tryName(n)) return;
    throw fs::filesystem_error("No free run folder name", work,
                               std::make_error_code(std::errc::file_exists));
}

int TRunFolder::removeAbandoned(const fs::path& workFolder) {
    int removed = 0;
    std::error_code ec;
    std::vector<fs::path> gone;
    std::vector<fs::path> orphans;
    const auto now = fs::file_time_type::clock::now();
    const TRunOwner me = TRunOwner::self();
    for (fs::directory_iterator it(workFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path entry = it->path();
        const std::string name = entry.filename().string();
        std::error_code e;
        // A record whose folder has gone: its run ended between removing the two.
        if (name.size() > std::strlen(kOwnerSuffix) && name.ends_with(kOwnerSuffix)) {
            const std::string n = name.substr(0, name.size() - std::strlen(kOwnerSuffix));
            if (isRunFolderName(n) && !fs::exists(fs::symlink_status(workFolder / n, e)))
                orphans.push_back(entry);
            continue;
        }
        if (!isRunFolderName(name)) continue;
        if (!fs::is_directory(fs::symlink_status(entry, e))) continue;  // never through a link
        const fs::path ownerFile = ownerPath(entry);
        if (fs::is_regular_file(fs::symlink_status(ownerFile, e))) {
            const auto record = readFileContent(ownerFile);
            if (record && TRunOwner::parse(*record).alive(me)) continue;
        } else {
            const auto changed = fs::last_write_time(entry, e);
            if (e || now - changed < std::chrono::hours(kOwnerlessHours)) continue;
        }
        gone.push_back(entry);
    }
    for (const fs::path& folder : gone) {
        std::error_code e;
        fs::remove_all(folder, e);
        if (e) continue;
        ++removed;
        fs::remove(ownerPath(folder), e);
    }
    for (const fs::path& record : orphans) {
        std::error_code e;
        fs::remove(record, e);
    }
    return removed;
}

void TRunFolder::clear() const {
    if (m_run.empty()) return;
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(m_run, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && !it->is_symlink(ec)) files.push_back(it->path());
    for (const fs::path& f : files)
        fs::remove(f, ec);
}

void TRunFolder::removeAtExit() const {
    if (m_run.empty()) return;
    std::error_code ec;
    fs::remove(statePath(), ec);
    if (fs::remove(m_run, ec)) {  // only an empty folder goes
        fs::remove(ownerPath(m_run), ec);
        TExitCleanup::forget(m_run);
        TExitCleanup::forget(ownerPath(m_run));
    }
}

void TRunFolder::packFull(const fs::path& document, TArchiveProgress* progress,
                          TSaveMode mode) const {
    std::vector<fs::path> files;
    for (const char* m : kMembers)
        files.push_back(m_run / m);
    TArchiver a;
    a.setProgress(progress);
    a.open(document, mode == TSaveMode::Replace ? TArchiver::TOpenMode::Replace
                                                : TArchiver::TOpenMode::OpenOrCreate);
    a.addFiles(files);
}

void TRunFolder::packState(const fs::path& document, TArchiveProgress* progress) const {
    TArchiver a;
    a.setProgress(progress);
    a.open(document);
    // The view state replaces the one the document holds; what may follow it and be moved is
    // what a document can do without (it is made again when missing).
    a.replaceNewest(statePath(), [](const std::string& name) {
        return name == kStateFile || name == TScannedFiles::kFileName ||
               name == TWordListFile::kFileName;
    });
}

bool TRunFolder::unpack(const fs::path& document, TPrompter* prompter,
                        TArchiveProgress* progress) const {
    TArchiver a;
    a.setProgress(progress);
    a.setPrompter(prompter);
    a.open(document, TArchiver::TOpenMode::OpenExisting);

    guardExtraction(a, document, m_run);
    return a.extractAll(m_run);
}

}  // namespace corvex
