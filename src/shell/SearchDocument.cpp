#include "shell/SearchDocument.h"

#include <exception>
#include <new>
#include <system_error>
#include <thread>

#include "common/ProgramFolder.h"
#include "search/HitTable.h"
#include "shell/DocumentCheck.h"
#include "shell/DocumentInfo.h"
#include "shell/RegManager.h"
#include "shell/RunFolder.h"
#include "shell/ScratchFolder.h"
#include "shell/TextRecord.h"

namespace corvex {

namespace fs = std::filesystem;

namespace {

// Unpacks a document into `folder` with every check and opens its hit table, whose fields must
// be the hit table's in their order. Throws what readSearchDocument describes.
void openDocumentTable(const std::string& document, const fs::path& folder, THitTable& table,
                       THitTableCheck check = THitTableCheck::Whole) {
    unpackDocument(document, folder, check);
    table.open(folder);
    // The fields are read by their place, so a table of other fields is no result.
    std::vector<std::string> columns;
    auto info = table.db().prepare("PRAGMA table_info(Result)");
    while (info.step())
        columns.push_back(info.columnText(1));
    if (columns != THitTable::fieldNames())
        throw EBadDocument(document + " holds no search result (" + THitTable::kFileName +
                           " has other fields)");
}

void checkPath(const std::string& document) {
    if (document.empty()) throw EBadDocument("a FILE.cvx is needed");
    std::error_code ec;
    if (!fs::is_regular_file(document, ec)) throw EBadDocument("no such document: " + document);
}

// Runs `read`, every failure but EBadDocument told as EBadDocument naming the document.
template <typename F>
void asBadDocument(const std::string& document, F&& read) {
    try {
        read();
    } catch (const EBadDocument&) {
        throw;
    } catch (const EDamagedDocument& e) {
        throw EBadDocument(e.what());
    } catch (const std::exception& e) {
        throw EBadDocument(document + ": " + e.what());
    }
}

}  // namespace

void readSearchDocumentRows(const std::string& document, const TFirstRead& first,
                            const TEachRow& each) {
    checkPath(document);
    asBadDocument(document, [&] {
        TScratchFolder scratch;
        THitTable table;
        openDocumentTable(document, scratch.path(), table);
        if (first) first(scratch.path());
        auto select = table.db().prepare("SELECT " + THitTable::fieldList() + " FROM " +
                                         THitTable::kTableName + " ORDER BY ID");
        while (select.step()) {
            THitRow row = THitTable::readRow(select);
            each(row);
        }
    });
}

// The hit table's integrity is checked on a thread of its own while the rows are read (its
// values as they are read): nothing read is used before the check has passed.
struct TOpenedSearchDocument::TOpen {
    TScratchFolder scratch;
    THitTable table;
    TDocumentInfo info;
    std::thread integrity;
    std::exception_ptr damaged;

    ~TOpen() { settle(std::nothrow); }
    void startIntegrityCheck(const std::string& document) {
        integrity = std::thread([this, document] {
            try {
                checkHitTableIntegrity(scratch.path(), document);
            } catch (...) {
                damaged = std::current_exception();
            }
        });
    }
    // Waits for the check; its failure is thrown.
    void settle() {
        settle(std::nothrow);
        if (damaged) std::rethrow_exception(damaged);
    }
    void settle(std::nothrow_t) {
        if (integrity.joinable()) integrity.join();
    }
};

// Runs `read`; when it fails, a failed integrity check is the error (as when the check ran
// first), else the read's own. When it succeeds, the check must have passed too.
template <typename F>
void afterIntegrity(TOpenedSearchDocument::TOpen& open, F&& read) {
    try {
        read();
    } catch (...) {
        open.settle(std::nothrow);
        if (open.damaged) std::rethrow_exception(open.damaged);
        throw;
    }
    open.settle();
}

TOpenedSearchDocument::TOpenedSearchDocument(const std::string& document) : m_document(document) {
    checkPath(document);
    asBadDocument(document, [&] {
        m_open = std::make_unique<TOpen>();
        // Its rows are read only by forEachRow, which checks every value it reads.
        openDocumentTable(document, m_open->scratch.path(), m_open->table,
                          THitTableCheck::Deferred);
        m_open->startIntegrityCheck(document);
        std::error_code ec;
        const fs::path infoFile = m_open->scratch.path() / TRunFolder::kInfoFile;
        const std::string setting = TRegManager::corvexIni(programFolder() / "corvex.ini")
                                        .item("TextEncoding")
                                        .readString();
        try {
            // A document saved without its information is read as one made before the record.
            if (fs::is_regular_file(infoFile, ec)) m_open->info.load(infoFile);
            m_encoding =
                documentEncoding(m_open->info, m_open->table, textEncodingFromName(setting));
        } catch (...) {
            m_open->settle(std::nothrow);
            if (m_open->damaged) std::rethrow_exception(m_open->damaged);
            throw;
        }
    });
}

std::int64_t TOpenedSearchDocument::rowCount() {
    if (m_rows < 0) {
        asBadDocument(m_document, [&] {
            afterIntegrity(*m_open, [&] { m_rows = m_open->table.recordCount(); });
        });
    }
    return m_rows;
}

void TOpenedSearchDocument::checkTable() {
    asBadDocument(m_document, [&] { m_open->settle(); });
}

TOpenedSearchDocument::~TOpenedSearchDocument() = default;

TDocumentInfo& TOpenedSearchDocument::info() {
    return m_open->info;
}

const std::filesystem::path& TOpenedSearchDocument::folder() const {
    return m_open->scratch.path();
}

void TOpenedSearchDocument::forEachRow(const TEachRow& each) {
    std::vector<int> all(THitTable::fieldNames().size());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<int>(i);
    forEachRow(all, each);
}

void TOpenedSearchDocument::forEachRow(const std::vector<int>& fields, const TEachRow& each) {
    // A failure to read is the document's; what `each` throws is its own, carried past the
    // document's errors by a type of no error.
    struct TFromEach {};
    std::exception_ptr fromEach;
    try {
        asBadDocument(m_document, [&] {
            afterIntegrity(*m_open, [&] {
                try {
                    m_open->table.forEachCheckedRow(fields, [&](THitRow& row) {
                        try {
                            each(row);
                        } catch (...) {
                            fromEach = std::current_exception();
                            throw TFromEach{};
                        }
                    });
                } catch (const EDamagedTable& e) {
                    throw EDamagedDocument(m_document, damagedTableProblem(e.what()));
                }
            });
        });
    } catch (const TFromEach&) {
        std::rethrow_exception(fromEach);
    }
}

TSearchDocument readSearchDocument(const std::string& document, const TAlsoRead& alsoRead) {
    TOpenedSearchDocument opened(document);
    TSearchDocument d;
    opened.forEachRow([&](THitRow& row) { d.rows.push_back(std::move(row)); });
    d.encoding = opened.encoding();
    if (alsoRead) asBadDocument(document, [&] { alsoRead(opened.folder(), d.rows); });
    return d;
}

}  // namespace corvex
