#pragma once

#include <filesystem>

namespace corvex {

class TCvxDocument;

// Keeps the corpus word list a window has just made (WordList.bin in the run folder) with the
// document. The run folder's member goes with the next full save. A document that has its file
// gets the member added to that file at once as well: closing a document without changed tables
// stores only its view state, and the list would be lost and counted again at the next opening.
// The tables are not flagged changed: a word list changes no table, and the question "Save
// before closing?" would ask about nothing the user did.
//
// Returns true when the member was added to the document file. Throws EArchiver (or a file
// system error) when the file cannot take it; the run folder's member is still there.
bool keepWordListMember(const std::filesystem::path& runFolder, const TCvxDocument& document);

}  // namespace corvex
