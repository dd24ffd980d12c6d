#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>
#include <string_view>

#include "common/TextCodec.h"

namespace corvex {

// Corpus and settings bytes shown in a widget, and typed text turned back into bytes. The
// encoding is the one decided for the whole body the text belongs to (see TEncodingVote);
// there is no default, so that no short string is ever guessed alone.
inline QString toQString(std::string_view bytes, TTextEncoding e) {
    return QString::fromStdString(bytesToUtf8(bytes, e));
}

inline std::string fromQString(const QString& text, TTextEncoding e) {
    return utf8ToBytes(text.toStdString(), e);
}

// Typed into a body shown as `body` under `setting` (see typedToBytes).
inline std::string fromQString(const QString& text, TTextEncoding setting, TTextEncoding body) {
    return typedToBytes(text.toStdString(), setting, body);
}

// A file-system name (the bytes the system uses for it) shown in a widget, and one typed or
// chosen in a widget as those bytes.
inline QString pathToQString(std::string_view bytes) {
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

inline std::string pathFromQString(const QString& text) {
    return QFile::encodeName(text).toStdString();
}

}  // namespace corvex
