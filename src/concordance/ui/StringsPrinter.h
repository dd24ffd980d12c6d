#pragma once

#include <QDate>
#include <QFont>
#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

namespace corvex {

// Prints lines of text page by page: one column, margins of 20 mm, the document name and the
// date at the right of the header, "- n -" centred in the footer, no line numbers. A progress
// dialog "Printing" follows the pages; cancelling it stops the job.
class TStringsPrinter {
  public:
    static constexpr double kMarginMillimetres = 20;

    TStringsPrinter(QFont font, QString documentName)
        : m_font(std::move(font)), m_documentName(std::move(documentName)) {}

    // The header and footer texts.
    static QString headerText(const QString& documentName, const QDate& date);
    static QString footerText(int page);

    // Prints on a printer already set up; returns the number of pages printed (0 when the
    // printer could not start or the job was cancelled).
    int print(QPrinter& printer, const QStringList& lines, QWidget* progressParent = nullptr);

  private:
    QFont m_font;
    QString m_documentName;
};

}  // namespace corvex
