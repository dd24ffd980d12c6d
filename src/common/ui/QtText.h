#pragma once

#include <QString>

#include <string>
#include <string_view>

#include "common/TextCodec.h"

namespace corvex {

// Corpus and settings bytes shown in a widget, and typed text turned back into bytes, by the
// display encoding rule.
inline QString toQString(std::string_view bytes, TTextEncoding e = TTextEncoding::Auto) {
    return QString::fromStdString(bytesToUtf8(bytes, e));
}

inline std::string fromQString(const QString& text, TTextEncoding e = TTextEncoding::Auto) {
    return utf8ToBytes(text.toStdString(), e);
}

}  // namespace corvex
