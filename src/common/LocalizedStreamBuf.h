#pragma once

#include <ostream>
#include <streambuf>
#include <string>

#include "common/MessageCatalog.h"

namespace corvex {

// A stream buffer that passes what is written on to another stream line by line, with the
// catalogue's texts in the chosen language: the command line's messages, whichever command
// wrote them. A line goes on at its end ("\n" or "\r", so that a progress bar keeps moving)
// and whenever the stream is flushed.
//
//     TLocalizedStreamBuf buffer(std::cerr, TInterfaceLanguage::English);
//     std::ostream err(&buffer);
//     err << remsg::kNeedRightParen << "\n";  // "A right (closing) parenthesis is required"
class TLocalizedStreamBuf : public std::streambuf {
  public:
    TLocalizedStreamBuf(std::ostream& target, TInterfaceLanguage language)
        : m_target(target), m_language(language) {}
    TLocalizedStreamBuf(const TLocalizedStreamBuf&) = delete;
    TLocalizedStreamBuf& operator=(const TLocalizedStreamBuf&) = delete;
    ~TLocalizedStreamBuf() override { pass(); }

  protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        m_line.push_back(traits_type::to_char_type(c));
        if (c == '\n' || c == '\r') pass();
        return c;
    }
    int sync() override {
        pass();
        m_target.flush();
        return 0;
    }

  private:
    void pass() {
        if (m_line.empty()) return;
        m_target << localizeMessage(m_line, m_language);
        m_line.clear();
    }

    std::ostream& m_target;
    TInterfaceLanguage m_language;
    std::string m_line;
};

}  // namespace corvex
