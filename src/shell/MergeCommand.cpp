#include "shell/MergeCommand.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <system_error>

#include "common/ProgramFolder.h"
#include "common/TextCodec.h"
#include "search/HitTable.h"
#include "search/HitWriter.h"
#include "search/ScannedFiles.h"
#include "shell/Archiver.h"
#include "shell/DocumentInfo.h"
#include "shell/RegManager.h"
#include "shell/ScratchFolder.h"
#include "shell/SearchDescription.h"
#include "shell/SearchDocument.h"
#include "shell/TextRecord.h"

namespace corvex {

namespace fs = std::filesystem;

namespace {

const char* kUsage =
    "merge: joins the documents of one search made over parts of a corpus into one document,\n"
    "in the order given: hit IDs and file IDs numbered anew, each part's heading rows kept,\n"
    "the document information's line count updated and every part's corpora listed.\n"
    "  corvex-cli merge [--home DIR] OUT.cvx IN.cvx...\n"
    "Exit status of merge: 0 written, 1 no part holds a line (nothing written), 2 bad input.\n";

// One part as read: its path, its document information and encoding, and whether its lines
// hold a byte above 0x7F (text of ASCII alone reads the same in every encoding).
struct TPart {
    std::string path;
    TDocumentInfo info;
    TTextEncoding encoding = TTextEncoding::Latin1;
    bool highBytes = false;
    // The files the part's search scanned; nothing for a part that does not record them.
    std::optional<std::vector<std::string>> scanned;
};

bool hasHighByte(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) > 0x7F) return true;
    return false;
}

const std::vector<std::string> kFileFields = {"ID",       "ifFile",   "FileName",
                                              "FileSize", "HitCount", "ScanBlockSentence"};

// Reads a part into the merged tables a row at a time (a part of any size takes no memory for
// its rows): its file rows appended to `files`, its hits to `hits` with IDs from `id` on and
// their FileIDs numbered as the file rows anew.
TPart readPart(const std::string& document, TFileInfoTable& files, THitWriter& hits,
               std::int64_t& id, TTextEncoding setting) {
    TPart part;
    part.path = document;
    std::map<std::int64_t, std::int64_t> newId;
    readSearchDocumentRows(
        document,
        [&](const fs::path& folder) {
            std::error_code ec;
            if (!fs::is_regular_file(folder / TFileInfoTable::kFileName, ec))
                throw EBadDocument(document + " holds no search result (" +
                                   TFileInfoTable::kFileName + " is missing)");
            TFileInfoTable partFiles;
            partFiles.open(folder);
            std::vector<std::string> columns;
            auto info = partFiles.db().prepare("PRAGMA table_info(FileInfo)");
            while (info.step())
                columns.push_back(info.columnText(1));
            info = TSqliteStmt();
            if (columns != kFileFields)
                throw EBadDocument(document + " holds no search result (" +
                                   TFileInfoTable::kFileName + " has other fields)");
            const std::vector<TFileRow> rows = partFiles.rows();
            partFiles.close();
            files.beginBatch();
            for (const TFileRow& f : rows)
                newId[f.id] = files.appendCopy(f);
            files.commitBatch();
            // A document saved without its information still merges; the template stands in.
            if (fs::is_regular_file(folder / "file.inf", ec)) part.info.load(folder / "file.inf");
            THitTable table;
            table.open(folder);
            part.encoding = documentEncoding(part.info, table, setting);
            part.scanned = TScannedFiles::read(folder / TScannedFiles::kFileName);
        },
        [&](THitRow& h) {
            const auto found = newId.find(h.fileId);
            if (found == newId.end())
                throw EBadDocument(document + ": line " + std::to_string(h.id) + " names file " +
                                   std::to_string(h.fileId) + ", which its " +
                                   TFileInfoTable::kFileName + " does not hold");
            h.id = ++id;
            h.fileId = found->second;
            if (!part.highBytes) part.highBytes = hasHighByte(h.concordanceLine);
            hits.add(std::move(h));
        });
    return part;
}

TTreeNode* sectionNode(TTree& tree, std::string_view name) {
    for (TTreeNode& n : tree)
        if (n.value(0) == name) return &n;
    return nullptr;
}

// What a part's information says of the search itself; parts of one search say the same.
std::string searchOf(TDocumentInfo& info) {
    std::string text;
    for (const char* name : {"Primary Keyword", "Secondary Keyword"}) {
        if (const TTreeNode* s = sectionNode(info.tree(), name)) {
            text += s->value(1) + "\n";
            for (const TTreeNode& c : s->children)
                text += c.value(0) + "=" + c.value(1) + "\n";
        }
    }
    return text;
}

// The encoding of the merged document: the one of every part whose lines hold more than ASCII
// (the first part's when none does). Parts of different encodings would make a document that
// reads wrong in some of its lines: EBadDocument naming two of them.
TTextEncoding mergedEncoding(const std::vector<TPart>& parts) {
    const TPart* first = nullptr;
    for (const TPart& p : parts) {
        if (!p.highBytes) continue;
        if (!first) {
            first = &p;
        } else if (p.encoding != first->encoding) {
            throw EBadDocument(p.path + " holds " + textEncodingName(p.encoding) + " text, " +
                               first->path + " " + textEncodingName(first->encoding) +
                               " text: the parts of one document are read in one encoding");
        }
    }
    return first ? first->encoding : parts.front().encoding;
}

// The first part's information, with the lines of all, every part's corpora and every part's
// note of an incomplete search, and the record of the merged encoding with the files not UTF-8
// of all.
TDocumentInfo mergedInfo(std::vector<TPart>& parts, std::int64_t lines, const std::string& cvxName,
                         TTextEncoding encoding) {
    TDocumentInfo info = parts.front().info;
    info.setEntry("Search Result", "Number of Lines", std::to_string(lines));
    info.setEntry("Search Result", "CVX File Name", cvxName);
    TTreeNode* result = sectionNode(info.tree(), "Search Result");
    TTreeNode* corpora = sectionNode(info.tree(), "Corpora");
    // What the parts said of how they ended and how they read is said anew for all of them.
    if (result)
        std::erase_if(result->children, [](const TTreeNode& n) {
            return n.value(0) == kIncompleteEntry || n.value(0) == TTextRecord::kNotUtf8Entry ||
                   n.value(0) == "Text Encoding";
        });
    if (corpora) corpora->children.clear();
    // Each part counted the files of its own corpus that are not UTF-8.
    TTextRecord record;
    record.encoding = encoding;
    // The parts were searched with the same options; the first tells the word rule.
    record.japaneseWords = TTextRecord::of(parts.front().info).japaneseWords;
    if (encoding == TTextEncoding::Utf8)
        for (TPart& p : parts)
            record.filesNotUtf8 += TTextRecord::of(p.info).filesNotUtf8;
    record.writeTo(info);
    for (TPart& p : parts) {
        if (TTreeNode* s = sectionNode(p.info.tree(), "Search Result"); s && result)
            for (const TTreeNode& c : s->children)
                if (c.value(0) == kIncompleteEntry) result->children.push_back(c);
        if (TTreeNode* s = sectionNode(p.info.tree(), "Corpora"); s && corpora)
            for (const TTreeNode& c : s->children)
                corpora->children.push_back(c);
    }
    return info;
}

}  // namespace

const char* mergeCommandUsage() {
    return kUsage;
}

int runMergeCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    (void)out;
    std::vector<std::string> positional;
    for (const auto& a : args) {
        if (a.size() > 1 && a[0] == '-') {
            err << "corvex-cli: unknown option " << a << "\n";
            return 2;
        }
        positional.push_back(a);
    }
    if (positional.size() < 2) {
        err << "corvex-cli: merge needs OUT.cvx and at least one IN.cvx\n";
        return 2;
    }
    const fs::path target = positional.front();
    // Parts made before their encoding was recorded are decided as the other commands decide.
    const TTextEncoding setting = textEncodingFromName(
        TRegManager::corvexIni(programFolder() / "corvex.ini").item("TextEncoding").readString());
    TTextEncoding encoding = TTextEncoding::Latin1;
    std::vector<TPart> parts;
    TScratchFolder scratch("corvex-merge");
    std::int64_t lines = 0;
    try {
        TFileInfoTable files;
        files.create(scratch.path());
        THitTable hits;
        hits.create(scratch.path());
        hits.close();
        THitWriter writer(scratch.path() / THitTable::kFileName);
        for (std::size_t i = 1; i < positional.size(); ++i)
            parts.push_back(readPart(positional[i], files, writer, lines, setting));
        writer.flush();
        encoding = mergedEncoding(parts);
    } catch (const EBadDocument& e) {
        err << "corvex-cli: " << e.what() << "\n";
        return 2;
    }
    const std::string search = searchOf(parts.front().info);
    for (std::size_t i = 1; i < parts.size(); ++i)
        if (searchOf(parts[i].info) != search)
            err << "corvex-cli: warning: " << parts[i].path << " was made by another search than "
                << parts.front().path << "\n";
    if (lines == 0) {
        err << "Nothing Found.\n";
        return 1;
    }

    // The information's texts are bytes of the document's encoding, as a search writes them.
    const std::string name = target.filename().string();
    const std::string cvxName = infoPathBytes(name, encoding);
    mergedInfo(parts, lines, cvxName, encoding).save(scratch.path() / "file.inf");
    // The merged corpus is every part's: its files in the order of the parts. When a part does
    // not say which files its search scanned, neither can the merged document.
    std::vector<fs::path> members = {scratch.path() / THitTable::kFileName,
                                     scratch.path() / TFileInfoTable::kFileName,
                                     scratch.path() / "file.inf"};
    if (std::all_of(parts.begin(), parts.end(), [](const TPart& p) { return p.scanned; })) {
        std::vector<std::string> scanned;
        for (TPart& p : parts)
            scanned.insert(scanned.end(), std::make_move_iterator(p.scanned->begin()),
                           std::make_move_iterator(p.scanned->end()));
        try {
            TScannedFiles::write(scratch.path() / TScannedFiles::kFileName, scanned);
            members.push_back(scratch.path() / TScannedFiles::kFileName);
        } catch (const std::exception& e) {
            err << "corvex-cli: can't write " << target.string() << ": " << e.what() << "\n";
            return 2;
        }
    }

    // Written unseen beside the target and put in its place whole (the target may be one of
    // the parts): it is a whole document or the one it was, and nothing is left beside it.
    try {
        TArchiver archive;
        archive.open(target, TArchiver::TOpenMode::Replace);
        archive.addFiles(members);
        archive.close();
    } catch (const std::exception& e) {
        err << "corvex-cli: can't write " << target.string() << ": " << e.what() << "\n";
        return 2;
    }
    return 0;
}

}  // namespace corvex
