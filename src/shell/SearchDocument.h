#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/TextCodec.h"
#include "search/HitRow.h"

namespace corvex {

// A saved document that cannot be read as a search result: the reason, naming the document.
class EBadDocument : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The hit rows of a saved document and the encoding its texts are shown in.
struct TSearchDocument {
    std::vector<THitRow> rows;
    TTextEncoding encoding = TTextEncoding::Latin1;
    TTextEncoding described = TTextEncoding::Auto;  // Utf8 for the result of a UTF-8 search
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

}  // namespace corvex
