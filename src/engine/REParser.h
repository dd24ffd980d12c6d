#pragma once

#include <string>
#include <string_view>

#include "engine/REParseTree.h"
#include "engine/REScanner.h"

namespace corvex {

// Recursive descent over the tokens of TREScanner with one token of look-ahead:
//
//   pattern     = alternation END
//   alternation = sequence { "|" sequence }
//   sequence    = (nothing before "|", ")" or END) | postfix { postfix }
//   postfix     = factor [ "*" | "+" | "?" ]
//   factor      = char | "(" alternation ")" | class | negated class | "." | "^" | "$"
//
// Concatenation and union are built left-associative; "x+" is x followed by x*, "x?" is x
// or the empty string. A second quantifier is not a quantifier: it starts the next factor
// and fails there.
class TREParser {
  public:
    TREParser(std::string_view pattern, TCharMode mode);
    TREParser(const TREParser&) = delete;
    TREParser& operator=(const TREParser&) = delete;

    // Builds the tree and normalizes its leaves; raises ERegExpParser on a syntax error and
    // EPatternTooComplex when groups nest deeper than the parser allows.
    void parse();

    const TREParseTree& tree() const { return m_tree; }

  private:
    using TNodeId = TREParseTree::TNodeId;

    void advance() { m_token = m_scanner.next(); }
    [[noreturn]] void fail(const char* message) const;
    bool atSequenceEnd() const;
    TNodeId alternation();
    TNodeId sequence();
    TNodeId postfix();
    TNodeId factor();
    TNodeId charClass();
    TNodeId negatedClass();

    std::string m_pattern;  // the parser's own copy: the scanner only views it
    TREScanner m_scanner;
    TREParseTree m_tree;
    TREToken m_token;
    int m_depth = 0;
};

}  // namespace corvex
