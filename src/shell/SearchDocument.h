#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/TextCodec.h"
#include "search/HitRow.h"

namespace corvex {

// A saved document that cannot be read as a search result: the reason, naming the document.
class TDocumentInfo;

class EBadDocument : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The hit rows of a saved document and the encoding its texts read in (documentEncoding).
struct TSearchDocument {
    std::vector<THitRow> rows;
    TTextEncoding encoding = TTextEncoding::Latin1;
};

// Called with the folder of the unpacked members, while it exists, and the rows.
using TAlsoRead = std::function<void(const std::filesystem::path&, const std::vector<THitRow>&)>;

// Reads a saved document (outside input) with every check: the members extracted and the
// tables checked as the window opens a document, a Result.dat with the hit table's fields in
// their order. Anything else is EBadDocument with
// the reason; so is whatever `alsoRead` throws.
TSearchDocument readSearchDocument(const std::string& document, const TAlsoRead& alsoRead = {});

// Called with the folder of the unpacked members, before the rows are read.
using TFirstRead = std::function<void(const std::filesystem::path&)>;
// Called for each hit row in ID order, read as readSearchDocument reads it; it may change the
// row or move from it.
using TEachRow = std::function<void(THitRow&)>;

// As readSearchDocument, with the same checks and errors, without holding the rows: a document
// of any size is read a row at a time.
void readSearchDocumentRows(const std::string& document, const TFirstRead& first,
                            const TEachRow& each);

// A saved document opened as readSearchDocument opens it (the same checks and errors), its rows
// read a row at a time as often as they are asked for, none held: the members stay unpacked in
// a scratch folder of its own while it lives.
class TOpenedSearchDocument {
  public:
    explicit TOpenedSearchDocument(const std::string& document);
    ~TOpenedSearchDocument();
    TOpenedSearchDocument(const TOpenedSearchDocument&) = delete;
    TOpenedSearchDocument& operator=(const TOpenedSearchDocument&) = delete;

    // The folder of the unpacked members.
    const std::filesystem::path& folder() const;
    // The rows the table holds (counted when first asked for).
    std::int64_t rowCount();
    // Waits for the check of the hit table that runs beside the reads: a table that fails it is
    // EBadDocument naming the document. A command that answers without reading the rows calls
    // it before it answers.
    void checkTable();
    // Every hit row in ID order; a failure to read one is EBadDocument, and what `each` throws
    // comes through as it is. The values are checked as they are read (a value that does not
    // fit its field is EBadDocument naming the document as its open would).
    void forEachRow(const TEachRow& each);
    // The same with only the fields at `fields` (places in THitTable::fieldNames()) read and
    // checked, the others left empty: what a count of a few fields needs.
    void forEachRow(const std::vector<int>& fields, const TEachRow& each);
    // The document's encoding (documentEncoding: its record, or decided once from its lines
    // under the TextEncoding setting of the program folder).
    TTextEncoding encoding() const { return m_encoding; }
    // The document information, holding the record of the encoding.
    TDocumentInfo& info();

    struct TOpen;

  private:
    std::string m_document;
    std::unique_ptr<TOpen> m_open;
    std::int64_t m_rows = -1;
    TTextEncoding m_encoding = TTextEncoding::Latin1;
};

}  // namespace corvex
