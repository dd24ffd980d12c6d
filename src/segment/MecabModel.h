#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace MeCab {
class Model;
class Tagger;
class Lattice;
}  // namespace MeCab

namespace corvex {

// Gives MeCab's objects back through MeCab's own delete functions.
struct TMecabDelete {
    void operator()(MeCab::Model* p) const;
    void operator()(MeCab::Tagger* p) const;
    void operator()(MeCab::Lattice* p) const;
};

// MeCab's dictionary and connection costs, loaded once per segmentation and shared by every
// worker; each worker parses through a TMecabTagger of its own (a tagger and its lattice are
// not safe to share between threads, the model is).
//
// The arguments are MeCab's own ("" = its configuration file, which on Debian names the
// dictionary chosen by the mecab-dictionary alternative, ipadic-utf8 when installed). The
// dictionary must be UTF-8: the segmenter hands MeCab UTF-8 text.
class TMecabModel {
  public:
    // Throws ESegment with MeCab's reason when the model cannot be loaded or its dictionary is
    // not UTF-8.
    explicit TMecabModel(const std::string& arguments = "");
    ~TMecabModel();
    TMecabModel(const TMecabModel&) = delete;
    TMecabModel& operator=(const TMecabModel&) = delete;

    MeCab::Model& model() const { return *m_model; }
    // The system dictionary's file name, for messages.
    const std::string& dictionary() const { return m_dictionary; }

  private:
    std::unique_ptr<MeCab::Model, TMecabDelete> m_model;
    std::string m_dictionary;
};

// One word MeCab found: its byte offset and length in the UTF-8 text that was parsed.
struct TWordSpan {
    std::size_t offset = 0;
    std::size_t length = 0;
};

// One worker's parser over the shared model.
class TMecabTagger {
  public:
    explicit TMecabTagger(const TMecabModel& model);
    ~TMecabTagger();
    TMecabTagger(const TMecabTagger&) = delete;
    TMecabTagger& operator=(const TMecabTagger&) = delete;

    // Replaces `words` by the words of the UTF-8 text in order, as MeCab's best path gives
    // them. White space MeCab skips lies between the words and belongs to none. The text must
    // stay alive during the call only. Throws ESegment when MeCab fails.
    void parse(std::string_view utf8, std::vector<TWordSpan>& words);

  private:
    std::unique_ptr<MeCab::Tagger, TMecabDelete> m_tagger;
    std::unique_ptr<MeCab::Lattice, TMecabDelete> m_lattice;
};

}  // namespace corvex
