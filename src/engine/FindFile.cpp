/*
 * Walks a folder tree breadth first. run takes folders from a queue and lists each folder's files
 * with one TFindFirstLoop. Those passing the time, size and attribute filters go to OnFind. A
 * second loop lists subfolders and queues those that pass the hidden and system checks and whose
 * device and inode are new. A listing error is reported once per folder; a cancel from OnFind
 * stops the walk at once.
 */
#include "engine/FindFile.h"

#include <sys/stat.h>

#include <deque>
#include <set>
#include <utility>

namespace corvex {

namespace {

bool inRange(TFileTime t, const TFileTimeRange& range) {
    // Both bounds count as inside.
    return t >= range.from && t <= range.to;
}

}  // namespace

TFindFile::TFindFile()
    : m_conditions{TFindCondition::fcHidden, TFindCondition::fcSystem,
                   TFindCondition::fcDirectory} {}

void TFindFile::setBaseDir(std::string_view dir) {
    m_baseDir = dir;
    // "/" alone stays as the root, while "a//" becomes "a".
    while (m_baseDir.size() > 1 && m_baseDir.back() == '/')
        m_baseDir.pop_back();
}

bool TFindFile::passesAttributes(const TFindFileEntry& entry, bool subfolder) const {
    struct TRule {
        TFindCondition condition;
        bool required;
        std::uint32_t attr;
    };
    // Each attribute condition pairs with its required flag and its attribute bit.
    const TRule rules[] = {
        {TFindCondition::fcReadOnly, m_attrReadOnly, faReadOnly},
        {TFindCondition::fcHidden, m_attrHidden, faHidden},
        {TFindCondition::fcSystem, m_attrSystem, faSysFile},
        {TFindCondition::fcDirectory, m_attrDirectory, faDirectory},
        {TFindCondition::fcArchive, m_attrArchive, faArchive},
    };
    for (const TRule& rule : rules) {
        // A subfolder is judged only as hidden or system: a listing that hides hidden
        // entries does not report the files inside hidden folders either.
        if (subfolder && rule.condition != TFindCondition::fcHidden &&
            rule.condition != TFindCondition::fcSystem)
            continue;
        if (!m_conditions.contains(rule.condition)) continue;
        // With fcHidden on and m_attrHidden false, a hidden entry fails; with m_attrHidden true,
        // an entry without the hidden bit fails.
        if (((entry.attr & rule.attr) != 0) != rule.required) return false;
    }
    return true;
}

bool TFindFile::passes(const TFindFileEntry& entry) const {
    using C = TFindCondition;
    if (m_conditions.contains(C::fcLastWriteTime) && !inRange(entry.lastWriteTime, m_lastWriteTime))
        return false;
    // When the creation-time filter is on, an entry with no creation time fails.
    if (m_conditions.contains(C::fcCreationTime) &&
        (!entry.creationTime || !inRange(*entry.creationTime, m_creationTime)))
        return false;
    if (m_conditions.contains(C::fcLastAccessTime) &&
        !inRange(entry.lastAccessTime, m_lastAccessTime))
        return false;
    if (m_conditions.contains(C::fcSize)) {
        // With min 0 and max 1024, sizes 0 through 1024 pass; -1 leaves that side open.
        const auto size = static_cast<std::int64_t>(entry.size64);
        if (m_minSize >= 0 && size < m_minSize) return false;
        if (m_maxSize >= 0 && size > m_maxSize) return false;
    }
    return passesAttributes(entry, false);
}

int TFindFile::run() {
    // Without a handler, a base folder or a file mask, nothing is listed and the run counts as
    // done.
    if (!m_onFind || m_baseDir.empty() || m_fileMask.empty()) return kRunDone;

    TFindFirstLoop files;
    files.setMask(m_fileMask);
    files.setProgressTick(m_progressTick);
    TFindFirstLoop folders;
    folders.setMask(m_dirMask);
    folders.setDirectoriesOnly(true);
    folders.setProgressTick(m_progressTick);

    std::deque<std::string> queue{m_baseDir};
    // Folders already queued, by device and inode, so that a link back up the tree cannot
    // make the listing endless.
    std::set<std::pair<std::uint64_t, std::uint64_t>> seen;
    if (m_searchSubDir) {
        struct stat st {};
        // The base is recorded so a link back to it is never queued; if stat fails, it goes
        // unrecorded.
        if (::stat(m_baseDir.c_str(), &st) == 0) seen.insert({st.st_dev, st.st_ino});
    }

    while (!queue.empty()) {
        const std::string folder = std::move(queue.front());
        queue.pop_front();
        const bool done = files.run(folder, [&](const TFindFileEntry& entry, bool& cancel) {
            if (passes(entry)) m_onFind(*this, entry, cancel, folder);
        });
        // A false return means OnFind set cancel.
        if (!done) {
            if (m_raiseOnCancel) throw EFindFileCancel();
            return kRunCancelled;
        }
        std::error_code error = files.error();
        // Subfolders are listed only when the file pass succeeded, and then the error of the
        // folder pass is the one reported.
        if (m_searchSubDir && !error) {
            folders.run(folder, [&](const TFindFileEntry& entry, bool&) {
                if (!passesAttributes(entry, true)) return;
                // A folder whose device and inode were already queued is skipped.
                if (!seen.insert({entry.device, entry.inode}).second) return;
                queue.push_back(joinPath(folder, entry.name));
            });
            error = folders.error();
        }
        if (error && m_onFolderError) m_onFolderError(folder, error.message());
        // Without subfolder search only the base folder is listed.
        if (!m_searchSubDir) break;
    }
    return kRunDone;
}

}  // namespace corvex
