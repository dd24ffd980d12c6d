/*
 * Each object owns one private folder made with mkdtemp under the system temporary folder, and
 * removes it with its contents when it is destroyed. The folder is registered with TExitCleanup
 * for removal on a signal, and an owner record written into it lets a later process tell whether
 * its maker still runs. Every constructor first sweeps the temporary folder through
 * removeAbandoned, which removes this user's scratch-named folders whose owner has ended or which
 * carry no record and are old enough.
 */
#include "shell/ScratchFolder.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "shell/ExitCleanup.h"
#include "shell/FileContent.h"
#include "shell/RunFolder.h"

namespace corvex {

namespace fs = std::filesystem;

namespace {

// When the library cannot report a temporary folder, "/tmp" is used instead.
fs::path systemTempFolder() {
    std::error_code ec;
    fs::path p = fs::temp_directory_path(ec);
    return ec ? fs::path("/tmp") : p;
}

// A match needs the prefix, a "-" and exactly six more characters, the ones mkdtemp fills in:
// "corvex-merge-Xa81Qz" is 13 + 6 = 19 characters.
bool isScratchName(const std::string& name) {
    for (const char* prefix : TScratchFolder::kPrefixes) {
        const std::string p = std::string(prefix) + "-";
        if (name.size() == p.size() + 6 && name.compare(0, p.size(), p) == 0) return true;
    }
    return false;
}

}  // namespace

TScratchFolder::TScratchFolder(const std::string& prefix) {
    const fs::path temp = systemTempFolder();
    // The sweep runs before this object's folder exists, so it cannot catch the new folder before
    // its owner record is written.
    removeAbandoned(temp);
    std::string pattern = (temp / (prefix + "-XXXXXX")).string();
    // mkdtemp rewrites the six X characters in place in pattern's buffer, so pattern then holds
    // the new folder's path.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder in " + temp.string());
    m_path = pattern;
    // The folder is registered before the record is written, so a signal arriving during the write
    // still removes it.
    TExitCleanup::add(m_path);
    try {
        replaceFileContent(m_path / kOwnerFile, TRunOwner::self().text());
    } catch (const std::system_error&) {
        // Without the record the folder still serves; a later command leaves it alone for a day.
    }
}

TScratchFolder::~TScratchFolder() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing, and a folder already gone is
    // ignored.
    fs::remove_all(m_path, ec);
    TExitCleanup::forget(m_path);
}

int TScratchFolder::removeAbandoned(const fs::path& tempFolder) {
    const fs::path temp = tempFolder.empty() ? systemTempFolder() : tempFolder;
    const TRunOwner me = TRunOwner::self();
    const auto now = fs::file_time_type::clock::now();
    std::vector<fs::path> gone;
    std::error_code ec;
    // The walk ends at the first error, so an unreadable temporary folder removes nothing and
    // returns 0.
    for (fs::directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path entry = it->path();
        if (!isScratchName(entry.filename().string())) continue;
        // Only a folder of this user's, never through a link: the temporary folder is shared.
        struct stat st {};
        if (::lstat(entry.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        const fs::path record = entry / kOwnerFile;
        std::error_code e;
        // symlink_status treats a record that is a link as no record, so only the age rule applies
        // to that folder.
        if (fs::is_regular_file(fs::symlink_status(record, e))) {
            const auto text = readFileContent(record);
            // A record that cannot be read, or whose owner is not alive, puts the folder on the
            // list.
            if (text && TRunOwner::parse(*text).alive(me)) continue;
        } else {
            const auto changed = fs::last_write_time(entry, e);
            // A folder whose time cannot be read is kept; with kOwnerlessHours at 24, a folder
            // changed 23 hours ago stays and one changed 25 hours ago goes.
            if (e || now - changed < std::chrono::hours(kOwnerlessHours)) continue;
        }
        gone.push_back(entry);
    }
    // Removal waits until the walk is over, so the folder being iterated is not changed underneath
    // it.
    int removed = 0;
    for (const fs::path& folder : gone) {
        std::error_code e;
        fs::remove_all(folder, e);
        // Only a folder removed without error is counted.
        if (!e) ++removed;
    }
    return removed;
}

}  // namespace corvex
