/*
 * Turns the stored settings into a TCollocationLook: each font comes from a family name and size,
 * and each colour pair from a background and a text colour value. The header font, header colours
 * and grid line colour are fixed and do not depend on the settings.
 */
#include "analysis/ui/CollocationLook.h"

#include "shell/Settings.h"

namespace corvex {

namespace {

QFont fontOf(const std::string& name, std::int32_t size) {
    QFont f(QString::fromStdString(name));
    // A size of zero or less falls back to 8 points.
    f.setPointSize(size > 0 ? size : 8);
    return f;
}

// Both values go through colorOf, which reads the low byte as red. For example, 255 gives
// QColor(255, 0, 0). The background comes first, matching TPair's field order.
TCollocationLook::TPair pairOf(std::int32_t background, std::int32_t text) {
    return {colorOf(background), colorOf(text)};
}

}  // namespace

TCollocationLook TCollocationLook::fromSettings(const TSettings& s) {
    TCollocationLook l;
    // These header values are fixed and are the same whatever the settings hold.
    l.headerFont = QFont(QStringLiteral("Verdana"), 8);
    l.headerFont.setBold(true);
    l.headerText = QColor(0, 0, 128);  // navy
    l.headerBackground = QColor(180, 198, 205);
    l.gridLine = QColor(192, 192, 192);  // silver

    l.sheetFont = fontOf(s.sheetViewFontName, s.sheetViewFontSize);
    l.sheetText = colorOf(s.sheetViewFontColor);
    l.sheetHighlight = pairOf(s.sheetViewHighlightBackgroundColor, s.sheetViewHighlightFontColor);
    l.sheetWord = pairOf(s.sheetViewWordBackgroundColor, s.sheetViewWordFontColor);
    l.sheetTotal = pairOf(s.sheetViewTotalBackgroundColor, s.sheetViewTotalFontColor);
    l.sheetTotalLeft = pairOf(s.sheetViewTotalLeftBackgroundColor, s.sheetViewTotalLeftFontColor);
    l.sheetTotalRight =
        pairOf(s.sheetViewTotalRightBackgroundColor, s.sheetViewTotalRightFontColor);
    l.sheetLeft =
        pairOf(s.sheetViewCollocatesLeftBackgroundColor, s.sheetViewCollocatesLeftFontColor);
    l.sheetKeyword =
        pairOf(s.sheetViewPrimaryKeywordBackgroundColor, s.sheetViewPrimaryKeywordFontColor);
    l.sheetRight =
        pairOf(s.sheetViewCollocatesRightBackgroundColor, s.sheetViewCollocatesRightFontColor);
    // The frequency view's excluded and included word colours are kept with the sheet view's
    // pairs.
    l.excludedWord =
        pairOf(s.frequencyViewExcludedWordBackgroundColor, s.frequencyViewExcludedWordFontColor);
    l.includedWord =
        pairOf(s.frequencyViewIncludedWordBackgroundColor, s.frequencyViewIncludedWordFontColor);

    l.pictureFont = fontOf(s.pictureViewFontName, s.pictureViewFontSize);
    l.pictureText = colorOf(s.pictureViewFontColor);
    l.pictureHighlight =
        pairOf(s.pictureViewHighlightBackgroundColor, s.pictureViewHighlightFontColor);
    l.leftWord = pairOf(s.pictureViewCollocatesLeftWordBackgroundColor,
                        s.pictureViewCollocatesLeftWordFontColor);
    l.leftCount = pairOf(s.pictureViewCollocatesLeftCountBackgroundColor,
                         s.pictureViewCollocatesLeftCountFontColor);
    l.keywordWord = pairOf(s.pictureViewPrimaryKeywordWordBackgroundColor,
                           s.pictureViewPrimaryKeywordWordFontColor);
    l.keywordCount = pairOf(s.pictureViewPrimaryKeywordCountBackgroundColor,
                            s.pictureViewPrimaryKeywordCountFontColor);
    l.rightWord = pairOf(s.pictureViewCollocatesRightWordBackgroundColor,
                         s.pictureViewCollocatesRightWordFontColor);
    l.rightCount = pairOf(s.pictureViewCollocatesRightCountBackgroundColor,
                          s.pictureViewCollocatesRightCountFontColor);

    // The button lists take a single text colour and background, not a pair.
    l.listFont = fontOf(s.collocationViewListViewFontName, s.collocationViewListViewFontSize);
    l.listText = colorOf(s.collocationViewListViewFontColor);
    l.listBackground = colorOf(s.collocationViewListViewBackgroundColor);
    return l;
}

}  // namespace corvex
