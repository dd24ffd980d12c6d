#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "shell/DocumentInfo.h"

namespace corvex {

class EArchiver;
class TArchiveReader;
class TArchiver;
class TSqliteDb;

// A document that cannot be used as it is. what() names the document and the problem:
// "/data/cats.cvx: bad CRC in Result.dat", "/data/cats.cvx: damaged document: Result.dat:
// "Result" is a view, not a table".
class EDamagedDocument : public std::runtime_error {
  public:
    EDamagedDocument(std::string document, std::string problem)
        : std::runtime_error(document + ": " + problem),
          m_document(std::move(document)),
          m_problem(std::move(problem)) {}
    const std::string& document() const { return m_document; }
    const std::string& problem() const { return m_problem; }

  private:
    std::string m_document;
    std::string m_problem;
};

// The members a document holds; an archive may carry others, which are never extracted (a
// "Result.dat-journal" planted beside the table would be applied to it by SQLite).
bool isDocumentMember(std::string_view name);
// The most a member is read whole into memory or extracted for: file.inf and state.ini are a
// few hundred bytes in every document the program writes; a table has no limit here.
inline constexpr std::int64_t kMaxSmallMemberBytes = 1 << 20;
std::int64_t memberSizeLimit(std::string_view name);

// An archive error said briefly, for a message that already names the document: "truncated",
// "bad CRC in Result.dat", "Result.dat cannot be uncompressed", ...
std::string archiveProblem(const EArchiver& e, std::string_view member = {});

// Readies an archive opened on a document for extracting it into the folder: what its members
// say they hold must fit on the disk (EArchiver otherwise), members of other names are passed
// over, and file.inf or state.ini larger than kMaxSmallMemberBytes fail as damaged members.
void guardExtraction(TArchiver& archive, const std::filesystem::path& document,
                     const std::filesystem::path& folder);

// The command line's open of a document whose tables it reads: the members extracted into the
// folder as the window extracts them, without a question (the first damaged member ends it),
// then the tables checked. EDamagedDocument naming the document and what is wrong (a header
// that is no archive's included); EArchiver when the file cannot be opened or another save holds
// it (its text names the document).
// How much of Result.dat's row check the open does (its schema is always checked first):
// - Whole: the integrity and every value;
// - Integrity: the values are left to the reads, each checking the values it reads
//   (THitTable::forEachCheckedRow), so that a command reading the rows once looks at each
//   value once;
// - Deferred: the integrity is left to the opener as well (checkHitTableIntegrity), who runs it
//   beside its read and uses nothing read before it passed.
enum class THitTableCheck { Whole, Integrity, Deferred };
void unpackDocument(const std::filesystem::path& document, const std::filesystem::path& folder,
                    THitTableCheck check = THitTableCheck::Whole);

// The window's open: the tables a document left in the folder after extraction, Result.dat
// (which every result has) and FileInfo.dat where it is, checked as files from outside (their
// schema, integrity and values). EDamagedDocument naming `document`.
void checkDocumentTables(const std::filesystem::path& folder, const std::string& document,
                         THitTableCheck check = THitTableCheck::Whole);
// The integrity part of Result.dat's check in `folder` on a connection of its own, as
// checkDocumentTables makes it (EDamagedDocument naming `document`).
void checkHitTableIntegrity(const std::filesystem::path& folder, const std::string& document);
// The message of a table that is not what a result holds, as the checks above give it.
std::string damagedTableProblem(const std::string& what);

// The whole document where it lies, without writing a byte anywhere: the archive, every
// block of every member (CRC, sizes, inflation into one block at a time), file.inf (parsed,
// at most kMaxSmallMemberBytes) and the two tables, read straight from the archive and checked
// as the window checks them. Returns the document information. EDamagedDocument naming the
// reader's path. `hits`, when given, is called with the open hit table after its checks.
TDocumentInfo checkDocument(TArchiveReader& reader,
                            const std::function<void(TSqliteDb& hits)>& hits = {});

// The document information of a document where it lies, reading only the archive's entries
// and file.inf (its last copy; at most kMaxSmallMemberBytes): a fixed cost whatever the tables
// hold. Their damage is left to whoever reads them. EDamagedDocument as checkDocument.
TDocumentInfo readDocumentInfo(TArchiveReader& reader);

}  // namespace corvex
