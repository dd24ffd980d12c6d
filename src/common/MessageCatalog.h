#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "common/InterfaceLanguage.h"

namespace corvex {

// The Japanese message texts of the core, each with its English counterpart. The core raises
// and returns the designed texts (they are what the system shows, and what its files and tests
// know); where a text reaches the user, a prompter or the command line's error stream puts the
// English text in its place when English is chosen (TLocalizedPrompter, TLocalizedStreamBuf).
// The windows' own texts go through Qt's translation instead.
enum class TMsgId : std::size_t {
    RegExpCharAfterBackslash,
    RegExpBadHex,
    RegExpBadOctal,
    RegExpNeedRightBracket,
    RegExpBadRange,
    RegExpBadClass,
    RegExpNeedRightParen,
    RegExpNeedFactor,
    RegExpExtraCharacters,
    RegExpBadDoubleByte,
    ParseTreeFault,
    DuplicateConceptName,
    EditorNotFound,
    CvxFileFilter,
    Count
};

struct TCatalogEntry {
    TMsgId id;
    const char* designed;
    const char* english;
};

// In TMsgId order.
inline constexpr std::array<TCatalogEntry, static_cast<std::size_t>(TMsgId::Count)>
    kMessageCatalog = {{
        {TMsgId::RegExpCharAfterBackslash, "\"\\\"の次には文字が必要です。",
         "A character must follow \"\\\"."},
        {TMsgId::RegExpBadHex, "不正な１６進数コード表記です。", "Invalid hexadecimal code."},
        {TMsgId::RegExpBadOctal, "不正な８進数コード表記です。", "Invalid octal code."},
        {TMsgId::RegExpNeedRightBracket, "右ブラケット\"]\"が必要です",
         "A right bracket \"]\" is required"},
        {TMsgId::RegExpBadRange, "不正なキャラクタ範囲です", "Invalid character range"},
        {TMsgId::RegExpBadClass, "不正なキャラクタクラス指定です。", "Invalid character class."},
        {TMsgId::RegExpNeedRightParen, "右(閉じ)括弧が必要です",
         "A right (closing) parenthesis is required"},
        {TMsgId::RegExpNeedFactor, "普通の文字、または左括弧\"(\"が必要です",
         "An ordinary character or a left parenthesis \"(\" is required"},
        {TMsgId::RegExpExtraCharacters, "正規表現に余分な文字があります",
         "The regular expression has extra characters"},
        {TMsgId::RegExpBadDoubleByte, "不正な２バイト文字コードです。",
         "Invalid double-byte character code."},
        {TMsgId::ParseTreeFault, "致命的エラー", "fatal error"},
        {TMsgId::DuplicateConceptName, "同一のコンセプト名が使われています",
         "The same concept name is already used"},
        {TMsgId::EditorNotFound,
         "エディタが見つからないか、corvexに対応したエディタではありません。",
         "The editor was not found, or it is not an editor corvex supports."},
        {TMsgId::CvxFileFilter, "CVX File （*.cvx)", "CVX File (*.cvx)"},
    }};

constexpr const char* designedText(TMsgId id) {
    return kMessageCatalog[static_cast<std::size_t>(id)].designed;
}

// The text of `id` in `language`.
const char* messageText(TMsgId id, TInterfaceLanguage language);

// `text` with every designed text of the catalogue in it replaced by its English counterpart
// when `language` is English; unchanged when it is Designed. A message that carries a designed
// text inside others ("Cannot save x.\n" + a pattern message) is translated where it stands.
std::string localizeMessage(std::string_view text, TInterfaceLanguage language);

}  // namespace corvex
