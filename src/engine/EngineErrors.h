#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace corvex {

// Errors of the pattern engine and the corpus scanner. Each carries the message text the
// user sees (UTF-8). End of file and cancel are ordinary control flow of a scan.

// A syntax error in a pattern; position is the tokenizer's 1-based read index at the error.
class ERegExpParser : public std::runtime_error {
  public:
    ERegExpParser(const std::string& message, std::uint16_t position)
        : std::runtime_error(message), m_position(position) {}
    std::uint16_t position() const { return m_position; }

  private:
    std::uint16_t m_position;
};

// The pattern compiles to more automaton states than the engine allows.
class EPatternTooComplex : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class EKeywordTooLong : public std::runtime_error {
  public:
    EKeywordTooLong() : std::runtime_error("Primary Keyword is Too Long") {}
};

class EEndOfFile : public std::runtime_error {
  public:
    EEndOfFile() : std::runtime_error("End of File") {}
};

class EFileNotFound : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class EGrepCancel : public std::runtime_error {
  public:
    EGrepCancel() : std::runtime_error("CancelRequest") {}
};

}  // namespace corvex
