/*
 * Converts between settings' 0x00BBGGRR integers and QColor, with red in the low byte. 0x00FF8000
 * gives red 0x00, green 0x80 and blue 0xFF. Alpha and the top byte are dropped.
 */
#pragma once

#include <QColor>

#include <cstdint>

namespace corvex {

// Settings keep colours as 0x00BBGGRR integers; widgets want QColor.
inline QColor toQColor(std::int32_t bgr) {
    const auto v = static_cast<std::uint32_t>(bgr);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

inline std::int32_t fromQColor(const QColor& c) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(c.red()) |
                                     (static_cast<std::uint32_t>(c.green()) << 8) |
                                     (static_cast<std::uint32_t>(c.blue()) << 16));
}

}  // namespace corvex
