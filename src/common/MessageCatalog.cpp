/*
 * Looks up catalogue texts by id and translates designed texts found anywhere inside a message.
 * Both operations read the constexpr kMessageCatalog.
 */
#include "common/MessageCatalog.h"

#include <algorithm>
#include <cstring>

namespace corvex {

// This check lets messageText index the array by the id's value instead of searching it.
static_assert(
    [] {
        for (std::size_t i = 0; i < kMessageCatalog.size(); ++i)
            if (static_cast<std::size_t>(kMessageCatalog[i].id) != i) return false;
        return true;
    }(),
    "the catalogue is in TMsgId order");

const char* messageText(TMsgId id, TInterfaceLanguage language) {
    const TCatalogEntry& e = kMessageCatalog[static_cast<std::size_t>(id)];
    return language == TInterfaceLanguage::English ? e.english : e.designed;
}

std::string localizeMessage(std::string_view text, TInterfaceLanguage language) {
    std::string out(text);
    if (language == TInterfaceLanguage::Designed) return out;
    // Texts are all non-ASCII: an ASCII message (most of them) is passed at once.
    if (std::all_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return out;
    // Entries are applied in catalogue order, replacing every occurrence of each, and the search
    // resumes after the inserted English text. For example, "Cannot save x.\n右(閉じ)括弧が必要です" becomes
    // "Cannot save x.\nA right (closing) parenthesis is required".
    for (const TCatalogEntry& e : kMessageCatalog) {
        const std::size_t n = std::strlen(e.designed);
        for (std::size_t p = out.find(e.designed); p != std::string::npos;
             p = out.find(e.designed, p)) {
            out.replace(p, n, e.english);
            p += std::strlen(e.english);
        }
    }
    return out;
}

}  // namespace corvex
