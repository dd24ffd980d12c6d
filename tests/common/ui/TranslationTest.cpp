/*
 * Checks the English interface translation against the sources in four ways. First, the .ts file
 * must give every message a finished English text with the same %n placeholders as its source.
 * Second, every string literal holding Japanese characters under src and apps must appear as a
 * translation source or as a catalogue text, and every Japanese source in the file must still
 * occur in some literal. Third, the compiled translation installed by installInterfaceLanguage
 * must return the file's texts. Fourth, the literal scanner is itself tested. readTranslation,
 * stringLiterals and placeholders are the shared helpers, and every path hangs off kRoot.
 */
#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

#include "common/MessageCatalog.h"
#include "common/ui/InterfaceTranslator.h"

using namespace corvex;

namespace {

// Two folders above the fixtures folder. Both the translation file and the scanned src and apps
// trees are found from here.
const QString kRoot = QStringLiteral(CORVEX_FIXTURES "/../..");
const QString kTranslation = kRoot + "/src/common/ui/translations/corvex_en.ts";

// Kana, kanji, CJK punctuation and full-width forms: what makes a text Japanese here.
const QRegularExpression kJapanese(QStringLiteral("[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));

// One translated message. type holds the translation element's type attribute, which Qt Linguist
// sets to values such as unfinished or vanished. An empty type means the message is finished.
struct TMessage {
    QString context, source, translation, type;
};

// Walks start elements in document order and carries the last <name> text as the current context.
// A <message> resets m to that context, <source> fills it in, and <translation> completes it and
// appends it, so a message is emitted only when its translation element is reached. A file that
// cannot be opened or holds malformed XML ends the whole test process through qFatal instead of
// failing one check.
QList<TMessage> readTranslation(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(path));
    QXmlStreamReader xml(&file);
    QList<TMessage> out;
    QString context;
    TMessage m;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"message") {
            m = {context, {}, {}, {}};
        } else if (xml.name() == u"source") {
            m.source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            // The attribute must be read before readElementText, which moves the reader past the
            // start element.
            m.type = xml.attributes().value(QStringLiteral("type")).toString();
            m.translation = xml.readElementText();
            // The message is appended by value, so resetting m for the next message leaves this
            // entry as it is.
            out << m;
        }
    }
    if (xml.hasError()) qFatal("%s: %s", qPrintable(path), qPrintable(xml.errorString()));
    return out;
}

// The string literals of a C++ source, escapes of quote, backslash and line end read; comments
// and character literals skipped.
QStringList stringLiterals(const QString& code) {
    QStringList out;
    const qsizetype n = code.size();
    // Returns a null QChar past the end, so the lookahead at i + 1 never indexes beyond the text.
    auto at = [&](qsizetype i) { return i < n ? code[i] : QChar(); };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = code[i];
        if (c == '/' && at(i + 1) == '/') {
            // Stops on the newline; the loop's ++i then steps past it.
            while (i < n && code[i] != '\n')
                ++i;
        } else if (c == '/' && at(i + 1) == '*') {
            i = code.indexOf(QStringLiteral("*/"), i + 2);
            if (i < 0) break;
            ++i;
        } else if (c == '\'' && !(i > 0 && code[i - 1].isLetterOrNumber())) {
            for (++i; i < n && code[i] != '\''; ++i)
                if (code[i] == '\\') ++i;
        } else if (c == '"' && i > 0 && code[i - 1] == 'R') {
            const qsizetype open = code.indexOf('(', i);
            const QString end = ")" + code.mid(i + 1, open - i - 1) + "\"";
            const qsizetype close = code.indexOf(end, open);
            out << code.mid(open + 1, close - open - 1);
            i = close + end.size() - 1;
        } else if (c == '"') {
            QString text;
            for (++i; i < n && code[i] != '"'; ++i) {
                if (code[i] == '\\' && i + 1 < n) {
                    const QChar e = code[++i];
                    text += e == 'n' ? QChar('\n') : e == 't' ? QChar('\t') : e;
                } else {
                    text += code[i];
                }
            }
            out << text;
        }
    }
    return out;
}

// Collects %0 to %9 (one digit only, so %10 reads as %1) and sorts them. A comparison therefore
// ignores order but still counts repeats: "%2 of %1" gives [%1, %2].
QStringList placeholders(const QString& text) {
    QStringList out;
    for (const auto& m : QRegularExpression(QStringLiteral("%\\d")).globalMatch(text))
        out << m.captured();
    out.sort();
    return out;
}

}  // namespace

// Every Japanese text of the system has an English counterpart: the windows' texts in the
// translation file, the core's in the message catalogue.
class TranslationTest : public QObject {
    Q_OBJECT

  private slots:
    // Every message must be finished, non-blank, free of Japanese and must use its source's
    // placeholders. The size check keeps an empty or wrong file from passing with nothing to
    // check.
    void translationFileIsComplete() {
        const QList<TMessage> messages = readTranslation(kTranslation);
        QVERIFY(messages.size() > 50);
        for (const TMessage& m : messages) {
            const QString where = m.context + ": " + m.source;
            QVERIFY2(m.type.isEmpty(), qPrintable(where + " is " + m.type));
            QVERIFY2(!m.translation.trimmed().isEmpty(), qPrintable(where));
            QVERIFY2(!m.translation.contains(kJapanese), qPrintable(where));
            QCOMPARE(placeholders(m.translation), placeholders(m.source));
        }
    }

    // Catches a new Japanese text that was not wrapped for translation or put in the
    // catalogue, and an entry of the translation file that no text of the sources uses any more.
    void everyJapaneseTextOfTheSourcesHasAnEnglishCounterpart() {
        // known collects the file's Japanese sources and the catalogue texts. unused copies only
        // the file's sources, so a catalogue entry that no literal uses is not reported.
        QSet<QString> known, unused;
        for (const TMessage& m : readTranslation(kTranslation))
            if (m.source.contains(kJapanese)) known << m.source;
        unused = known;
        for (const TCatalogEntry& e : kMessageCatalog)
            known << QString::fromUtf8(e.designed);

        QStringList missing;
        int texts = 0;
        // Scans .cpp and .h files recursively. A literal is compared after its escapes are read,
        // so it must equal the translation source character for character.
        for (const QString& folder : {kRoot + "/src", kRoot + "/apps"}) {
            QDirIterator it(folder, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadOnly));
                for (const QString& literal : stringLiterals(QString::fromUtf8(file.readAll()))) {
                    if (!literal.contains(kJapanese)) continue;
                    ++texts;
                    unused.remove(literal);
                    if (!known.contains(literal))
                        missing << QDir(kRoot).relativeFilePath(path) + ": " + literal;
                }
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable("no English text for:\n" + missing.join('\n')));
        QVERIFY2(unused.isEmpty(),
                 qPrintable("not in the sources:\n" + unused.values().join('\n')));
        // Keeps a scanner that finds nothing from passing both checks above.
        QVERIFY(texts >= 70);
    }

    // The translation the programs embed is the file's, compiled.
    void embeddedTranslationGivesTheEnglishTexts() {
        // Installs the English translator on the running application. Each (context, source) pair
        // must then translate to exactly the file's text.
        QVERIFY(
            installInterfaceLanguage(*QCoreApplication::instance(), TInterfaceLanguage::English));
        for (const TMessage& m : readTranslation(kTranslation))
            QCOMPARE(QCoreApplication::translate(m.context.toUtf8(), m.source.toUtf8()),
                     m.translation);
        // After every QTranslator child of the application is removed, a Japanese source comes
        // back unchanged. This shows the English came from an installed translator.
        for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>())
            QCoreApplication::removeTranslator(t);
        QCOMPARE(QCoreApplication::translate("corvex::TMainForm", "新規検索"),
                 QString::fromUtf8("新規検索"));
    }

    // The input holds a literal inside a line comment, an escaped quote, a character literal
    // holding a quote, a digit separator, a literal inside a block comment, an escaped backslash
    // and a raw string containing a quote. Only three literals may come out.
    void stringLiteralsSkipCommentsAndReadEscapes() {
        const QString code = QString::fromUtf8(
            "// \"コメント\"\n"
            "f(\"a\\\"b\", '\"', 1'000); /* \"ブロック\" */ g(\"右\\\\\");\n"
            "h(R\"x(生\"の)x\");");
        QCOMPARE(stringLiterals(code),
                 (QStringList{QStringLiteral("a\"b"), QString::fromUtf8("右\\"),
                              QString::fromUtf8("生\"の")}));
    }
};

// QTEST_MAIN creates the application object on which the translation slot installs and removes
// translators.
QTEST_MAIN(TranslationTest)
#include "TranslationTest.moc"
