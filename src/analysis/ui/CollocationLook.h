#pragma once

#include <QColor>
#include <QFont>

#include <cstdint>

namespace corvex {

struct TSettings;

// A setting's 0x00BBGGRR colour.
inline QColor colorOf(std::int32_t bgr) {
    const auto v = static_cast<std::uint32_t>(bgr);
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                  static_cast<int>((v >> 16) & 0xFF));
}

// The colours and fonts of the collocation view, taken from the settings.
struct TCollocationLook {
    struct TPair {
        QColor background = Qt::white;
        QColor text = Qt::black;
    };
    // Both grids: the header (and the row numbers and footers drawn like it).
    QFont headerFont;
    QColor headerText;
    QColor headerBackground;
    QColor gridLine;

    // Sheet view.
    QFont sheetFont;
    QColor sheetText;
    TPair sheetHighlight, sheetWord, sheetTotal, sheetTotalLeft, sheetTotalRight, sheetLeft,
        sheetKeyword, sheetRight, excludedWord, includedWord;

    // Picture view.
    QFont pictureFont;
    QColor pictureText;
    TPair pictureHighlight, leftWord, leftCount, keywordWord, keywordCount, rightWord, rightCount;

    // The button lists.
    QFont listFont;
    QColor listText;
    QColor listBackground;

    static TCollocationLook fromSettings(const TSettings& s);
};

}  // namespace corvex
