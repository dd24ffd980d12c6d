#include "shell/SearchDocument.h"

#include <exception>
#include <system_error>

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
void openDocumentTable(const std::string& document, const fs::path& folder, THitTable& table) {
    unpackDocument(document, folder);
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

struct TOpenedSearchDocument::TOpen {
    TScratchFolder scratch;
    THitTable table;
    TDocumentInfo info;
};

TOpenedSearchDocument::TOpenedSearchDocument(const std::string& document) : m_document(document) {
    checkPath(document);
    asBadDocument(document, [&] {
        m_open = std::make_unique<TOpen>();
        openDocumentTable(document, m_open->scratch.path(), m_open->table);
        m_rows = m_open->table.recordCount();
        std::error_code ec;
        const fs::path infoFile = m_open->scratch.path() / TRunFolder::kInfoFile;
        // A document saved without its information is read as one made before the record.
        if (fs::is_regular_file(infoFile, ec)) m_open->info.load(infoFile);
        const std::string setting = TRegManager::corvexIni(programFolder() / "corvex.ini")
                                        .item("TextEncoding")
                                        .readString();
        m_encoding = documentEncoding(m_open->info, m_open->table, textEncodingFromName(setting));
    });
}

TOpenedSearchDocument::~TOpenedSearchDocument() = default;

TDocumentInfo& TOpenedSearchDocument::info() {
    return m_open->info;
}

const std::filesystem::path& TOpenedSearchDocument::folder() const {
    return m_open->scratch.path();
}

void TOpenedSearchDocument::forEachRow(const TEachRow& each) {
    // A failure to read is the document's; what `each` throws is its own.
    std::exception_ptr fromEach;
    asBadDocument(m_document, [&] {
        auto select = m_open->table.db().prepare("SELECT " + THitTable::fieldList() + " FROM " +
                                                 THitTable::kTableName + " ORDER BY ID");
        while (select.step()) {
            THitRow row = THitTable::readRow(select);
            try {
                each(row);
            } catch (...) {
                fromEach = std::current_exception();
                return;
            }
        }
    });
    if (fromEach) std::rethrow_exception(fromEach);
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
