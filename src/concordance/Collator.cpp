/*
 * Wraps an ICU collator that turns byte text into collation sort keys. Each call first decodes the
 * bytes into the reused UTF-16 buffer m_text, through the code page 932 converter, a UTF-8 decode
 * or a plain Latin-1 widening. It then writes the key into the reused m_key. Because both buffers
 * are reused, a returned key view is only good until the next call.
 */
#include "concordance/Collator.h"

#include <unicode/ucnv.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace corvex {

void TCollator::TCloser::operator()(UCollator* c) const {
    ucol_close(c);
}
void TCollator::TCloser::operator()(UConverter* c) const {
    ucnv_close(c);
}

// Any encoding other than ShiftJIS or Utf8, Auto included, is handled as Latin1.
TCollator::TCollator(TSortLanguage language, TTextEncoding encoding)
    : m_encoding(encoding == TTextEncoding::ShiftJIS || encoding == TTextEncoding::Utf8
                     ? encoding
                     : TTextEncoding::Latin1) {
    UErrorCode err = U_ZERO_ERROR;
    m_collator.reset(ucol_open(sortLanguageLocale(language), &err));
    if (U_FAILURE(err)) throw std::runtime_error("Can't open the collator");
    ucol_setStrength(m_collator.get(), UCOL_TERTIARY);
    if (m_encoding == TTextEncoding::ShiftJIS) {
        err = U_ZERO_ERROR;
        // The converter is opened only for ShiftJIS, so a null m_converter in decode selects the
        // Latin-1 path.
        m_converter.reset(ucnv_open("windows-932", &err));
        if (U_FAILURE(err)) throw std::runtime_error("Can't open the code page 932 converter");
    }
}

TCollator::~TCollator() = default;

void TCollator::decode(std::string_view bytes) {
    if (m_encoding == TTextEncoding::Utf8) {
        // A byte of no character becomes U+FFFD.
        m_text.resize(bytes.size() + 1);
        UErrorCode err = U_ZERO_ERROR;
        int32_t n = 0;
        // UTF-8 never yields more UTF-16 units than it has bytes, so size + 1 is always enough
        // room. On failure the text is left empty.
        u_strFromUTF8WithSub(reinterpret_cast<UChar*>(m_text.data()),
                             static_cast<int32_t>(m_text.size()), &n, bytes.data(),
                             static_cast<int32_t>(bytes.size()), 0xFFFD, nullptr, &err);
        m_text.resize(U_SUCCESS(err) ? static_cast<std::size_t>(n) : 0);
        return;
    }
    // Latin-1 bytes are their own code points; code page 932 goes through the converter,
    // which substitutes what it cannot read (a character cut at a field end, for one).
    if (!m_converter) {
        // Each byte is widened to the code point of the same value, for example 0xE9 becomes
        // U+00E9.
        m_text.resize(bytes.size());
        for (std::size_t i = 0; i < bytes.size(); ++i)
            m_text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]));
        return;
    }
    m_text.resize(bytes.size() + 1);
    int32_t n = 0;
    // The first attempt uses size + 1 units. On overflow, n holds the length actually needed, the
    // buffer is resized to n + 1 and the second attempt converts into it. Any other error leaves
    // an empty text.
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode err = U_ZERO_ERROR;
        // Clears converter state left by the previous field, such as a half-read two-byte
        // character.
        ucnv_reset(m_converter.get());
        n = ucnv_toUChars(m_converter.get(), reinterpret_cast<UChar*>(m_text.data()),
                          static_cast<int32_t>(m_text.size()), bytes.data(),
                          static_cast<int32_t>(bytes.size()), &err);
        if (err == U_BUFFER_OVERFLOW_ERROR) {
            m_text.resize(static_cast<std::size_t>(n) + 1);
            continue;
        }
        if (U_FAILURE(err)) n = 0;
        break;
    }
    m_text.resize(static_cast<std::size_t>(std::max<int32_t>(n, 0)));
}

std::string_view TCollator::sortKey(std::string_view bytes) {
    decode(bytes);
    // The key buffer is reused between calls and starts at 64 bytes at least.
    if (m_key.size() < 64) m_key.resize(64);
    const auto* text = reinterpret_cast<const UChar*>(m_text.data());
    const auto len = static_cast<int32_t>(m_text.size());
    auto* out = reinterpret_cast<uint8_t*>(m_key.data());
    int32_t n =
        ucol_getSortKey(m_collator.get(), text, len, out, static_cast<int32_t>(m_key.size()));
    // A result larger than the buffer is the length ICU needs, so the key is made again into a
    // buffer of exactly that size.
    if (n > static_cast<int32_t>(m_key.size())) {
        m_key.resize(static_cast<std::size_t>(n));
        out = reinterpret_cast<uint8_t*>(m_key.data());
        n = ucol_getSortKey(m_collator.get(), text, len, out, n);
    }
    // The key ends with a 0 byte that takes no part in the comparison.
    return std::string_view(m_key.data(), n > 0 ? static_cast<std::size_t>(n - 1) : 0);
}

int TCollator::compare(std::string_view a, std::string_view b) {
    // Copied, because the call for b rewrites m_key and would overwrite a's key.
    const std::string keyA(sortKey(a));
    return compareBytes(keyA, sortKey(b));
}

int compareBytes(std::string_view a, std::string_view b) {
    // std::string_view compares chars the way unsigned chars compare, which is the order sort keys
    // need.
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace corvex
