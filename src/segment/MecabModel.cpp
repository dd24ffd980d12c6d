/*
 * Loads MeCab's model once from MeCab's own arguments and refuses it unless its system dictionary
 * is UTF-8. Each TMecabTagger builds its own tagger and lattice from that model. parse hands UTF-8
 * text to the lattice, walks the best path from its start node and turns each word node into a
 * byte offset and length in that text.
 */
#include "segment/MecabModel.h"

#include <mecab.h>

#include <algorithm>
#include <cctype>

#include "segment/SegmentErrors.h"

namespace corvex {

namespace {

// Drops hyphens and underscores and lowercases, so "UTF-8", "utf_8" and "UTF8" all give "utf8",
// while "EUC-JP" gives "eucjp" and is refused.
bool isUtf8Charset(std::string name) {
    std::string plain;
    for (char c : name)
        if (c != '-' && c != '_')
            plain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return plain == "utf8";
}

}  // namespace

void TMecabDelete::operator()(MeCab::Model* p) const {
    MeCab::deleteModel(p);
}
void TMecabDelete::operator()(MeCab::Tagger* p) const {
    MeCab::deleteTagger(p);
}
void TMecabDelete::operator()(MeCab::Lattice* p) const {
    MeCab::deleteLattice(p);
}

TMecabModel::TMecabModel(const std::string& arguments) {
    m_model.reset(MeCab::createModel(arguments.c_str()));
    if (!m_model) throw ESegment(std::string("MeCab cannot be started: ") + MeCab::getLastError());
    const MeCab::DictionaryInfo* info = m_model->dictionary_info();
    if (!info) throw ESegment("MeCab cannot be started: it has no dictionary");
    // The first entry is the system dictionary; user dictionaries follow it.
    m_dictionary = info->filename ? info->filename : "";
    const std::string charset = info->charset ? info->charset : "";
    if (!isUtf8Charset(charset))
        throw ESegment("MeCab's dictionary " + m_dictionary + " is in " + charset +
                       "; segmentation needs a UTF-8 dictionary (mecab-ipadic-utf8)");
}

TMecabModel::~TMecabModel() = default;

TMecabTagger::TMecabTagger(const TMecabModel& model)
    : m_tagger(model.model().createTagger()), m_lattice(model.model().createLattice()) {
    if (!m_tagger || !m_lattice)
        throw ESegment(std::string("MeCab cannot be started: ") + MeCab::getLastError());
}

TMecabTagger::~TMecabTagger() = default;

void TMecabTagger::parse(std::string_view utf8, std::vector<TWordSpan>& words) {
    words.clear();
    if (utf8.empty()) return;
    m_lattice->set_sentence(utf8.data(), utf8.size());
    if (!m_tagger->parse(m_lattice.get()))
        throw ESegment(std::string("MeCab failed: ") + m_lattice->what());
    const char* base = utf8.data();
    for (const MeCab::Node* node = m_lattice->bos_node(); node; node = node->next) {
        // The BOS and EOS markers and empty nodes hold no text, so they give no word.
        if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE || node->length == 0)
            continue;
        // surface points into the text given, so the difference is a byte offset: in "ファイルを" the
        // word を starts at 12, after four three-byte kana.
        words.push_back({static_cast<std::size_t>(node->surface - base), node->length});
    }
    m_lattice->clear();
}

}  // namespace corvex
