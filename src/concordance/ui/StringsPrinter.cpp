/*
 * Prints a string list page by page. It sets the margins and measures the font's line height. It
 * then splits the page into a header band, a clipped body and a footer band, and draws each page's
 * slice of lines while a window-modal progress dialog counts pages. Cancelling aborts the printer
 * and returns 0; otherwise the number of pages drawn is returned.
 */
#include "concordance/ui/StringsPrinter.h"

#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>

#include <algorithm>

namespace corvex {

QString TStringsPrinter::headerText(const QString& documentName, const QDate& date) {
    // The name, one space, then the date as four-digit year, two-digit month and two-digit day
    // separated by slashes.
    return documentName + QLatin1Char(' ') + date.toString(QStringLiteral("yyyy/MM/dd"));
}

QString TStringsPrinter::footerText(int page) {
    return QStringLiteral("- %1 -").arg(page);
}

int TStringsPrinter::print(QPrinter& printer, const QStringList& lines, QWidget* progressParent) {
    printer.setPageMargins(
        QMarginsF(kMarginMillimetres, kMarginMillimetres, kMarginMillimetres, kMarginMillimetres),
        QPageLayout::Millimeter);
    // A document name the caller already gave the printer wins over ours.
    if (printer.docName().isEmpty()) printer.setDocName(m_documentName);
    QPainter painter;
    // A printer that cannot start yields 0 before any dialog is shown.
    if (!painter.begin(&printer)) return 0;
    painter.setFont(m_font);
    const QFontMetrics fm(painter.font());
    // Clamped to 1 so the divisions below can never divide by zero.
    const int lineHeight = std::max(fm.lineSpacing(), 1);
    const QRect page = painter.viewport();
    // The header and the footer each take a line and a gap of half a line.
    const int band = lineHeight + lineHeight / 2;
    const QRect body(page.left(), page.top() + band, page.width(),
                     std::max(page.height() - 2 * band, lineHeight));
    const int perPage = std::max(body.height() / lineHeight, 1);
    // Rounds up and never goes below 1, so an empty list still prints one page with header and
    // footer; 95 lines at 40 per page give (95+39)/40 = 3 pages.
    const int pages = std::max((static_cast<int>(lines.size()) + perPage - 1) / perPage, 1);
    const QString header = headerText(m_documentName, QDate::currentDate());

    QProgressDialog progress(QStringLiteral("Printing"), QStringLiteral("Cancel"), 0, pages,
                             progressParent);
    progress.setWindowTitle(QStringLiteral("Printing"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);

    int printed = 0;
    for (int p = 0; p < pages; ++p) {
        // Setting the value on a modal dialog lets it process events, so a Cancel click is seen by
        // the check that follows.
        progress.setValue(p);
        if (progress.wasCanceled()) {
            printer.abort();
            painter.end();
            return 0;
        }
        // A new page only between pages, never before the first.
        if (p > 0) printer.newPage();
        painter.drawText(QRect(page.left(), page.top(), page.width(), lineHeight),
                         Qt::AlignRight | Qt::AlignVCenter, header);
        // The clip is saved and restored so lines cut at the body edge cannot spill into the
        // header or footer, which are drawn unclipped.
        painter.save();
        painter.setClipRect(body);
        const int first = p * perPage;
        const int last = std::min(first + perPage, static_cast<int>(lines.size()));
        for (int i = first; i < last; ++i)
            painter.drawText(
                QRect(body.left(), body.top() + (i - first) * lineHeight, body.width(), lineHeight),
                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextExpandTabs,
                lines[i]);
        painter.restore();
        painter.drawText(
            QRect(page.left(), page.bottom() - lineHeight + 1, page.width(), lineHeight),
            Qt::AlignHCenter | Qt::AlignVCenter, footerText(p + 1));
        ++printed;
    }
    progress.setValue(pages);
    painter.end();
    return printed;
}

}  // namespace corvex
