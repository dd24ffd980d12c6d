#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/TextCodec.h"
#include "concordance/SortKey.h"

struct UCollator;
struct UConverter;

namespace corvex {

// Locale-aware comparison of byte text for one sort language: an ICU collator at tertiary
// (case-distinguishing) strength with the locale's default options. Bytes are read as code
// page 932, Latin-1 or UTF-8 (the table's display encoding) to reach the collator; nothing is
// folded here.
class TCollator {
  public:
    // `encoding` must be ShiftJIS, Latin1 or Utf8 (Auto is taken as Latin1).
    TCollator(TSortLanguage language, TTextEncoding encoding);
    ~TCollator();
    TCollator(const TCollator&) = delete;
    TCollator& operator=(const TCollator&) = delete;

    // The collation sort key of the text: two texts compare as their keys compare bytewise.
    // The view lives until the next call.
    std::string_view sortKey(std::string_view bytes);
    // -1, 0 or +1.
    int compare(std::string_view a, std::string_view b);

    TTextEncoding encoding() const { return m_encoding; }

  private:
    void decode(std::string_view bytes);

    struct TCloser {
        void operator()(UCollator* c) const;
        void operator()(UConverter* c) const;
    };
    std::unique_ptr<UCollator, TCloser> m_collator;
    std::unique_ptr<UConverter, TCloser> m_converter;  // code page 932 only
    TTextEncoding m_encoding;
    std::vector<char16_t> m_text;
    std::string m_key;
};

// Compares sort keys (or any byte strings) as unsigned bytes: -1, 0 or +1.
int compareBytes(std::string_view a, std::string_view b);

}  // namespace corvex
