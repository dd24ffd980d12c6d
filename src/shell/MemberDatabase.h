#pragma once

#include <memory>
#include <optional>
#include <string>

#include "common/Sqlite.h"
#include "shell/ArchiveReader.h"

namespace corvex {

// A table file stored in an archive, opened read-only where it lies: SQLite reads its pages
// through a file system of our own that inflates the member's blocks on demand (a few blocks
// are kept), so nothing is written to the disk and memory stays at a few blocks whatever the
// member's size. The connection is hardened and its reads bounded in time like every
// document's table.
//
//   TArchiveReader reader(source, path);
//   TMemberDatabase table(reader, member);
//   checkTableSchema(table.db(), THitTable::layout());
//
// A block that cannot be read (bad CRC, cut short) fails SQLite's read; readError() then says
// which archive error it was.
class TMemberDatabase {
  public:
    // The reader must outlive this object.
    TMemberDatabase(TArchiveReader& reader, const TArchiveMember& member);
    ~TMemberDatabase();
    TMemberDatabase(const TMemberDatabase&) = delete;
    TMemberDatabase& operator=(const TMemberDatabase&) = delete;

    TSqliteDb& db() { return m_db; }
    const std::optional<EArchiver>& readError() const;

    // The member as the file system serves it.
    struct TImage;

  private:
    std::unique_ptr<TImage> m_image;
    std::string m_name;
    TSqliteDb m_db;
};

}  // namespace corvex
