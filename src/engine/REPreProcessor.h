#pragma once

#include <string>
#include <string_view>

namespace corvex {

// Stands between the compiler entry of an engine object and the parser. It could expand
// fuzzy-character and synonym dictionaries into the pattern; this system ships no such
// dictionaries and keeps both switches off, so the text passes through unchanged. What it
// returns is the key of the engine's automaton cache.
class TREPreProcessor {
  public:
    std::string process(std::string_view pattern) const { return std::string(pattern); }

    void setUseFuzzyCharDic(bool on) { m_useFuzzyCharDic = on; }
    bool useFuzzyCharDic() const { return m_useFuzzyCharDic; }
    void setUseSynonymDic(bool on) { m_useSynonymDic = on; }
    bool useSynonymDic() const { return m_useSynonymDic; }

  private:
    bool m_useFuzzyCharDic = false;
    bool m_useSynonymDic = false;
};

}  // namespace corvex
