#include "shell/SearchDocument.h"

#include <system_error>

#include "common/ProgramFolder.h"
#include "concordance/RowSorter.h"
#include "concordance/SortSource.h"
#include "search/HitTable.h"
#include "shell/DocumentCheck.h"
#include "shell/RegManager.h"
#include "shell/ScratchFolder.h"
#include "shell/SearchDescription.h"

namespace corvex {

namespace fs = std::filesystem;

TSearchDocument readSearchDocument(const std::string& document, const TAlsoRead& alsoRead) {
    if (document.empty()) throw EBadDocument("a FILE.cvx is needed");
    std::error_code ec;
    if (!fs::is_regular_file(document, ec)) throw EBadDocument("no such document: " + document);
    TSearchDocument d;
    try {
        TScratchFolder scratch;
        // Extracted and checked as the window opens a document.
        unpackDocument(document, scratch.path());
        THitTable table;
        table.open(scratch.path());
        // The fields are read by their place, so a table of other fields is no result.
        std::vector<std::string> columns;
        auto info = table.db().prepare("PRAGMA table_info(Result)");
        while (info.step())
            columns.push_back(info.columnText(1));
        if (columns != THitTable::fieldNames())
            throw EBadDocument(document + " holds no search result (" + THitTable::kFileName +
                               " has other fields)");
        d.rows = table.rows();
        table.close();
        d.described = describedEncoding(scratch.path(), TTextEncoding::Auto);
        if (alsoRead) alsoRead(scratch.path(), d.rows);
    } catch (const EBadDocument&) {
        throw;
    } catch (const EDamagedDocument& e) {
        throw EBadDocument(e.what());
    } catch (const std::exception& e) {
        throw EBadDocument(document + ": " + e.what());
    }
    const std::string setting =
        TRegManager::corvexIni(programFolder() / "corvex.ini").item("TextEncoding").readString();
    d.encoding = sortEncoding(
        d.described == TTextEncoding::Utf8 ? d.described : textEncodingFromName(setting),
        THitRowSource(d.rows));
    return d;
}

}  // namespace corvex
