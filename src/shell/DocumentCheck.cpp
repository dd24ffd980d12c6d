/*
 * Guards and checks CVX documents, which are archives of a fixed set of member files.
 * guardExtraction limits an extraction to known members, to the free disk space and to small
 * file.inf and state.ini. unpackDocument extracts a document and then checks its tables on disk,
 * while checkDocument and readDocumentInfo inspect an archive in place through a TArchiveReader.
 * Archive, SQLite and parse errors become EDamagedDocument, except that unpackDocument passes on
 * failures to open the file or a file held by a save.
 */
#include "shell/DocumentCheck.h"

#include <sys/statvfs.h>

#include <map>
#include <optional>
#include <system_error>

#include "search/HitTable.h"
#include "shell/ArchiveReader.h"
#include "shell/Archiver.h"
#include "shell/MemberDatabase.h"
#include "shell/RunFolder.h"
#include "shell/TreeStream.h"

namespace corvex {

namespace fs = std::filesystem;

// An exact, case-sensitive comparison against each name in TRunFolder::kMembers, so a name that
// differs only in case is not a member.
bool isDocumentMember(std::string_view name) {
    for (const char* m : TRunFolder::kMembers)
        if (name == m) return true;
    return false;
}

// Zero means no limit, which is why both callers test limit > 0 before comparing.
std::int64_t memberSizeLimit(std::string_view name) {
    if (name == TRunFolder::kInfoFile || name == TRunFolder::kStateFile)
        return kMaxSmallMemberBytes;
    return 0;
}

std::string archiveProblem(const EArchiver& e, std::string_view member) {
    const std::string m = printableName(member);
    // With no member name, or one that printableName makes empty, each kind falls back to a
    // wording that names no member.
    const bool named = !m.empty();
    switch (e.kind()) {
        case EArchiver::TKind::BadCrc:
            return named ? "bad CRC in " + m : "bad CRC";
        case EArchiver::TKind::Truncated:
            return named ? "truncated in " + m : "truncated";
        case EArchiver::TKind::Uncompress:
            return (named ? m : std::string("a member")) + " cannot be uncompressed";
        case EArchiver::TKind::Damaged:
            return named ? m + " is damaged" : std::string("the archive is damaged");
        case EArchiver::TKind::TooLarge: {
            // "(33,554,432 bytes; at most 1,048,576)" when the error gives the sizes.
            const std::string text = e.what();
            // The last " (" of the error text marks the size part, which is appended only for a
            // named member. An unnamed error says just "the archive is too large".
            const std::size_t sizes = text.rfind(" (");
            return (named ? m : std::string("the archive")) + " is too large" +
                   (named && sizes != std::string::npos ? text.substr(sizes) : std::string());
        }
        case EArchiver::TKind::BadSignature:
            return "not a CVX document";
        case EArchiver::TKind::UnknownVersion:
            return "unknown archive version";
        case EArchiver::TKind::Unsupported:
            return "an encrypted or solid archive";
        // Kinds not listed, CanNotOpen and InUse among them, keep the error's full text.
        default:
            return e.what();
    }
}

namespace {

constexpr const char* kNoHitTable = "it holds no search result (Result.dat is missing)";

std::string tableProblem(const std::string& what) {
    return "damaged document: " + what;
}

}  // namespace

void guardExtraction(TArchiver& archive, const fs::path& document, const fs::path& folder) {
    // What the members say they hold must fit on the disk before a byte is written: a small
    // archive can claim gigabytes of zeros.
    std::map<std::string, std::int64_t> sizes;
    // Several entries may share a name, so each name is counted once at its largest plainSize,
    // with negative sizes counted as zero. Result.dat entries of 10 and 30 MiB count 30 MiB toward
    // the space needed.
    for (const TArchiveMember& m : archive.members()) {
        const std::string name = memberFileName(m.entry.name);
        if (isDocumentMember(name))
            sizes[name] = std::max<std::int64_t>(sizes[name], std::max(0, m.entry.plainSize));
    }
    std::int64_t needed = 0;
    for (const auto& [name, size] : sizes)
        needed += size;
    // When statvfs fails, the space check is skipped and extraction goes ahead.
    struct statvfs fsInfo {};
    if (::statvfs(folder.c_str(), &fsInfo) == 0) {
        // Blocks available to an unprivileged user times the fragment size: 1,000 blocks of 4,096
        // bytes give 4,096,000 free bytes.
        const auto free =
            static_cast<std::int64_t>(fsInfo.f_bavail) * static_cast<std::int64_t>(fsInfo.f_frsize);
        if (needed > free)
            throw EArchiver("There is not enough disk space to open " + document.string() + " (" +
                            archive::groupThousands(needed) + " bytes needed, " +
                            archive::groupThousands(free) + " free)");
    }
    const std::string shown = document.string();
    // The filter captures the shown path by value because it runs later, inside extractAll.
    // Returning false passes a member over, and throwing aborts the extraction with a
    // damaged-member error.
    archive.setMemberFilter([shown](const archive::TEntry& e) {
        const std::string name = memberFileName(e.name);
        if (!isDocumentMember(name)) return false;
        const std::int64_t limit = memberSizeLimit(name);
        // Only file.inf and state.ini have a limit, so a 2 MiB state.ini fails while a table of
        // any size passes.
        if (limit > 0 && e.plainSize > limit)
            throw EArchiver::memberTooLarge(shown, name, e.plainSize, limit);
        return true;
    });
}

std::string damagedTableProblem(const std::string& what) {
    return tableProblem(what);
}

void unpackDocument(const fs::path& document, const fs::path& folder, THitTableCheck check) {
    const std::string shown = document.string();
    TArchiver archive;
    try {
        archive.open(document, TArchiver::TOpenMode::OpenExisting);
    } catch (const EArchiver& e) {
        // A file that cannot be opened, or is held by a save, says so naming it; a header that
        // cannot be right is a damaged document.
        if (e.kind() == EArchiver::TKind::CanNotOpen || e.kind() == EArchiver::TKind::InUse) throw;
        throw EDamagedDocument(shown, archiveProblem(e));
    }
    try {
        guardExtraction(archive, document, folder);
        archive.extractAll(folder);
    } catch (const EArchiver& e) {
        // An Other error keeps its full text. The rest are shortened and named by the member the
        // archive recorded as failing.
        if (e.kind() == EArchiver::TKind::Other) throw EDamagedDocument(shown, e.what());
        throw EDamagedDocument(shown, archiveProblem(e, archive.failedMember()));
    }
    archive.close();
    checkDocumentTables(folder, shown, check);
}

void checkHitTableIntegrity(const fs::path& folder, const std::string& document) {
    try {
        // Opened read-only on a connection of its own with a time budget, then only the row check
        // runs. Table errors and SQLite errors both get the same damaged-document wording.
        TSqliteDb db(folder / THitTable::kFileName, TSqliteDb::TOpen::ReadOnly);
        db.harden();
        db.setTimeBudget(kTableReadBudget);
        checkTableRows(db, THitTable::layout(), kTableCheckBudget, false);
    } catch (const EDamagedTable& e) {
        throw EDamagedDocument(document, tableProblem(e.what()));
    } catch (const ESqlite& e) {
        throw EDamagedDocument(document, tableProblem(e.what()));
    }
}

void checkDocumentTables(const fs::path& folder, const std::string& document,
                         THitTableCheck check) {
    std::error_code ec;
    // Every result has its hit table; without it there is nothing to show.
    if (!fs::exists(folder / THitTable::kFileName, ec))
        throw EDamagedDocument(document, tableProblem(kNoHitTable));
    try {
        {
            THitTable hits;
            hits.open(folder);
            // Deferred skips the row check here; Whole passes true and Integrity passes false to
            // checkRows.
            if (check != THitTableCheck::Deferred)
                hits.checkRows(kTableCheckBudget, check == THitTableCheck::Whole);
        }
        // FileInfo.dat is optional and is checked only when it is present.
        if (fs::exists(folder / TFileInfoTable::kFileName, ec)) {
            TFileInfoTable files;
            files.open(folder);
            files.checkRows();
        }
    } catch (const EDamagedTable& e) {
        throw EDamagedDocument(document, tableProblem(e.what()));
    } catch (const ESqlite& e) {
        throw EDamagedDocument(document, tableProblem(e.what()));
    }
}

TDocumentInfo checkDocument(TArchiveReader& reader,
                            const std::function<void(TSqliteDb& hits)>& hits) {
    const std::string& document = reader.shownPath();
    std::vector<TArchiveMember> members;
    try {
        members = reader.members();
    } catch (const EArchiver& e) {
        throw EDamagedDocument(document, archiveProblem(e));
    }

    // Every block of every member, the newest copy of each name kept for what follows.
    std::optional<std::string> infoBytes;
    // Later entries of a name overwrite earlier ones in this map, so it ends with the last copy,
    // which the table checks below read.
    std::map<std::string, TArchiveMember> newest;
    for (const TArchiveMember& m : members) {
        const std::string& name = m.entry.name;
        try {
            if (name == TRunFolder::kInfoFile) {
                // Each file.inf copy is read whole up to the cap and replaces the previous one, so
                // the last copy is the one parsed.
                infoBytes = reader.memberBytes(m, static_cast<std::size_t>(kMaxSmallMemberBytes));
            } else {
                const std::int64_t limit = memberSizeLimit(name);
                // The size limit is tested from the entry before reading, so an oversized
                // state.ini fails without being inflated.
                if (limit > 0 && m.entry.plainSize > limit)
                    throw EArchiver::memberTooLarge(document, name, m.entry.plainSize, limit);
                // The bytes go to a sink that drops them; the read itself is what checks each
                // block's CRC and inflation.
                reader.readMember(m, [](const std::uint8_t*, std::size_t) {});
            }
        } catch (const EArchiver& e) {
            throw EDamagedDocument(document, archiveProblem(e, name));
        }
        newest[name] = m;
    }

    // Reported only after every member was read, so a damaged member is reported ahead of a
    // missing file.inf.
    if (!infoBytes) throw EDamagedDocument(document, "it holds no file.inf");
    TDocumentInfo info;
    try {
        info.tree() = TTreeStream::read(*infoBytes);
    } catch (const ETreeStream& e) {
        throw EDamagedDocument(document, tableProblem(std::string("file.inf: ") + e.what()));
    }

    // A table absent from the archive is skipped. The hit table's absence is caught before this
    // lambda is called, so only FileInfo.dat can be left out.
    auto checkTable = [&](const TTableLayout& layout, bool isHits) {
        const auto it = newest.find(layout.fileName);
        if (it == newest.end()) return;
        std::optional<TMemberDatabase> table;
        try {
            table.emplace(reader, it->second);
            checkTableSchema(table->db(), layout);
            checkTableRows(table->db(), layout, kTableCheckBudget);
            if (isHits && hits) hits(table->db());
        } catch (const EArchiver& e) {
            throw EDamagedDocument(document, archiveProblem(e, layout.fileName));
        } catch (const EDamagedTable& e) {
            // When the database's reads from the archive failed, that archive error is reported
            // for the table instead of the table error it caused.
            if (table && table->readError())
                throw EDamagedDocument(document,
                                       archiveProblem(*table->readError(), layout.fileName));
            throw EDamagedDocument(document, tableProblem(e.what()));
        } catch (const ESqlite& e) {
            throw EDamagedDocument(document,
                                   tableProblem(std::string(layout.fileName) + ": " + e.reason()));
        }
    };
    if (!newest.count(THitTable::kFileName))
        throw EDamagedDocument(document, tableProblem(kNoHitTable));
    checkTable(THitTable::layout(), true);
    checkTable(TFileInfoTable::layout(), false);
    return info;
}

TDocumentInfo readDocumentInfo(TArchiveReader& reader) {
    const std::string& document = reader.shownPath();
    std::optional<TArchiveMember> last;
    try {
        for (const TArchiveMember& m : reader.members()) {
            // A file cut short inside a member: the entries after it are gone.
            if (m.dataOffset + std::max(0, m.entry.storedInSegment) > reader.source().size())
                throw EDamagedDocument(
                    document, archiveProblem(EArchiver::truncatedMember(document), m.entry.name));
            if (m.entry.name == TRunFolder::kInfoFile) last = m;
        }
    } catch (const EArchiver& e) {
        throw EDamagedDocument(document, archiveProblem(e));
    }
    if (!last) throw EDamagedDocument(document, "it holds no file.inf");
    std::string bytes;
    try {
        bytes = reader.memberBytes(*last, static_cast<std::size_t>(kMaxSmallMemberBytes));
    } catch (const EArchiver& e) {
        throw EDamagedDocument(document, archiveProblem(e, TRunFolder::kInfoFile));
    }
    TDocumentInfo info;
    try {
        info.tree() = TTreeStream::read(bytes);
    } catch (const ETreeStream& e) {
        throw EDamagedDocument(document, tableProblem(std::string("file.inf: ") + e.what()));
    }
    return info;
}

}  // namespace corvex
