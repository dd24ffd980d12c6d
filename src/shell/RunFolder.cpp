#include "shell/RunFolder.h"

#include <chrono>
#include <random>
#include <system_error>
#include <vector>

#include "shell/Archiver.h"
#include "shell/IniFile.h"
#include "shell/RegFiler.h"
#include "shell/RegManager.h"

namespace corvex {

namespace fs = std::filesystem;

namespace {

constexpr int kRunFolderNames = 10000;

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
    fs::path work = setting;
    if (setting.empty() || (!isFolder(work) && !makeFolder(work))) {
        work = programFolder / "work";
        if (!isFolder(work)) fs::create_directories(work);  // throws the system's error
    }
    try {
        settings.item("WorkFolder").writeString(work.string());
    } catch (const EIniFile&) {
        // The folder is usable even when the settings file cannot record it.
    }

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
    fs::remove(m_run, ec);  // only an empty folder goes
}

void TRunFolder::packFull(const fs::path& document, TArchiveProgress* progress) const {
    std::vector<fs::path> files;
    for (const char* m : kMembers)
        files.push_back(m_run / m);
    TArchiver a;
    a.setProgress(progress);
    a.open(document);
    a.addFiles(files);
}

void TRunFolder::packState(const fs::path& document, TArchiveProgress* progress) const {
    TArchiver a;
    a.setProgress(progress);
    a.open(document);
    a.addFile(statePath());
}

bool TRunFolder::unpack(const fs::path& document, TPrompter* prompter,
                        TArchiveProgress* progress) const {
    TArchiver a;
    a.setProgress(progress);
    a.setPrompter(prompter);
    a.open(document, TArchiver::TOpenMode::OpenExisting);
    return a.extractAll(m_run);
}

}  // namespace corvex
