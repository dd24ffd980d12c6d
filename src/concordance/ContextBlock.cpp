#include "concordance/ContextBlock.h"

#include <algorithm>
#include <fstream>

namespace corvex {

namespace {

// A span of `length` at `start`, cut to the text; a start outside the text gives no span.
TSpan clampSpan(std::int64_t start, std::int64_t length, std::size_t textSize) {
    if (start < 0 || length <= 0 || static_cast<std::size_t>(start) >= textSize) return {};
    const auto s = static_cast<std::size_t>(start);
    return {s, std::min(static_cast<std::size_t>(length), textSize - s)};
}

// A highlight whose text ends in white space (a keyword stored with its line break made a
// space) is moved one byte to the left.
TSpan shiftOffTrailingSpace(TSpan span, std::string_view text) {
    if (span.empty()) return span;
    const auto last = static_cast<unsigned char>(text[span.end() - 1]);
    if (last <= 0x20 && span.start > 0) --span.start;
    return span;
}

}  // namespace

TContextBlock TContextBlock::fromBytes(std::string_view block, std::size_t keywordInBlock,
                                       std::string_view primaryKeyword,
                                       std::string_view secondaryKeyword,
                                       std::int64_t secondaryKeywordPos) {
    TContextBlock b;
    b.keywordInBlock = std::min(keywordInBlock, block.size());
    const std::int64_t k0 = static_cast<std::int64_t>(b.keywordInBlock);
    const std::int64_t q = k0 + secondaryKeywordPos;

    // Where each of the two input bytes lands in the display text: after every byte inserted
    // before it, an LF inserted right before it (after a CR) included, so that a keyword at
    // the start of a line of a CR-only file is found on its own text.
    std::int64_t keywordAt = -1;
    std::int64_t secondaryAt = -1;
    std::string& out = b.text;
    out.reserve(block.size() + block.size() / 8 + 16);
    bool afterCr = false;
    for (std::size_t i = 0; i < block.size(); ++i) {
        const char ch = block[i];
        bool inserted = false;
        if (ch == '\0') {
            out += ' ';
        } else if (ch == '\r') {
            out += '\r';
            afterCr = true;
        } else if (ch == '\n') {
            if (!afterCr) {
                out += '\r';
                inserted = true;
            }
            out += '\n';
            afterCr = false;
        } else {
            if (afterCr) {
                out += '\n';
                inserted = true;
            }
            out += ch;
            afterCr = false;
        }
        const auto own = static_cast<std::int64_t>(out.size()) - 1;
        if (static_cast<std::int64_t>(i) == k0) keywordAt = own - (ch == '\n' && inserted);
        if (static_cast<std::int64_t>(i) == q) secondaryAt = own - (ch == '\n' && inserted);
    }
    // A keyword at the very end of the block (or past it, the file having shrunk) stands at
    // the end of the text.
    if (keywordAt < 0) keywordAt = static_cast<std::int64_t>(out.size());

    b.keywordOffset = static_cast<std::size_t>(keywordAt);
    b.insertedBefore = keywordAt - k0;

    // Keyword: its stored length, moved off a trailing space, then lengthened by the CR LF
    // pairs it covers (the stored keyword holds each line break as one byte).
    TSpan kw = clampSpan(keywordAt, static_cast<std::int64_t>(primaryKeyword.size()), out.size());
    kw = shiftOffTrailingSpace(kw, out);
    std::size_t pairs = 0;
    for (std::size_t j = kw.start; j + 1 < kw.end(); ++j)
        if (out[j] == '\r' && out[j + 1] == '\n') ++pairs;
    b.keyword = clampSpan(static_cast<std::int64_t>(kw.start),
                          static_cast<std::int64_t>(kw.length + pairs), out.size());

    if (!secondaryKeyword.empty() && secondaryAt >= 0) {
        b.insertedBetween = secondaryAt - keywordAt - secondaryKeywordPos;
        b.secondary = shiftOffTrailingSpace(
            clampSpan(secondaryAt, static_cast<std::int64_t>(secondaryKeyword.size()), out.size()),
            out);
    }
    return b;
}

TContextBlock TContextBlock::read(const TContextRequest& request) {
    const std::int64_t scope = std::clamp<std::int64_t>(request.scope, 0, kMaxScope);
    const std::int64_t half = scope / 2;
    const std::int64_t p = std::max<std::int64_t>(request.keywordBytePos, 0);
    const std::int64_t start = p >= half ? p - half : 0;
    const std::int64_t k0 = p >= half ? half : p;

    std::string block;
    std::ifstream in(request.file, std::ios::binary);
    const bool opened = in.is_open();
    if (opened && scope > 0) {
        in.seekg(start);
        if (in) {
            block.resize(static_cast<std::size_t>(scope));
            in.read(block.data(), scope);
            block.resize(static_cast<std::size_t>(in.gcount()));
        }
    }
    TContextBlock b = fromBytes(block, static_cast<std::size_t>(k0), request.primaryKeyword,
                                request.secondaryKeyword, request.secondaryKeywordPos);
    b.fileRead = opened;
    b.blockStart = start;
    return b;
}

std::string contextStatusText(std::string_view path, std::int64_t lineNo) {
    std::string s = " ";
    s += path;
    s += " (";
    s += std::to_string(lineNo);
    s += ") ";
    return s;
}

std::size_t lineOfOffset(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    std::size_t line = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n')
            ++line;
        else if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))
            ++line;
    }
    return line;
}

std::size_t contextScrollTopLine(std::size_t caretLine, std::size_t visibleLines) {
    const std::size_t back = visibleLines / 2 > 0 ? visibleLines / 2 - 1 : 0;
    return caretLine > back ? caretLine - back : 0;
}

}  // namespace corvex
