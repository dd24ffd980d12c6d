#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include "common/TextCodec.h"

namespace corvex {

class TPrompter;

// Raised after the expansion has shown its message; callers abandon their action silently.
// The message is the text as far as it was expanded.
class ECptDicTranslator : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Replaces every "@Name" of a keyword text by "(" + the concept's members joined by "|" + ")",
// members that refer to further concepts included. Names are read from the concept dictionary
// in `folder` (cptdic.dat). A name missing from the dictionary, a concept without members and
// a concept that refers to itself (directly or through others) each show their message through
// the prompter and raise ECptDicTranslator; nothing loops. An empty text is returned as it is
// without opening the dictionary.
//
// `textEncoding` is how the text's bytes read: in Latin-1 text every byte is a character, so
// "@café|black" names the concept "café"; in Shift-JIS text a double-byte character ends a
// name. Messages show the name in that encoding. In UTF-8 text (a UTF-8 search) a name is
// a run of word characters, apostrophes and hyphens; it is looked up as the dictionary's bytes
// (UTF-8, or Latin-1 or code page 932 as the whole dictionary reads) and its members join the
// text as UTF-8.
class TConceptExpander {
public:
    // A reference: "@" and a name of 0-9, A-Z, a-z, the single bytes C0-FF, apostrophe and
    // hyphen, for the double-byte string matcher (a Shift-JIS character ends the name).
    static constexpr const char* kReferencePattern = "@[0-9A-Za-z\xC0-\xFF'-]+";

    // Expansions larger than this stop with a message instead of exhausting the memory
    // (concepts that refer to each other several times can double at every level).
    static constexpr std::size_t kMaxExpandedSize = 1 << 20;

    TConceptExpander(std::filesystem::path folder, TPrompter& prompter, TTextEncoding textEncoding)
        : m_folder(std::move(folder)), m_prompter(prompter), m_encoding(textEncoding) {}

    std::string expand(const std::string& text);

    TTextEncoding textEncoding() const { return m_encoding; }

  private:
    std::filesystem::path m_folder;
    TPrompter& m_prompter;
    TTextEncoding m_encoding;
};

}  // namespace corvex
