#include "generator/WebData.h"

#include "generator/ScriptLiteral.h"
#include "platform/CharsetTable.h"
#include "platform/Translator.h"
#include "store/IndexDatabase.h"
#include "store/IndexTime.h"

#include <QFile>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace vexora::build {

namespace {

enum ScriptKind { JavaScript = 0, Asp = 1, Php = 2 };

// strftime-style, "#" after "%" drops the leading zero.
constexpr const char *kDateFormats[kDateFormatCount] = {
    "%#d %b %Y",
    "%B %#d, %Y",
    "%#d-%b-%Y",
    "%#d %B %Y",
    "%#d-%B-%Y",
    "%#m-%#d-%Y",
    "%#d-%#m-%Y",
    "%d-%m-%Y",
    "%#d.%#m.%Y",
    "%Y-%#m-%#d",
    "%Y-%m-%d",
    "%#d-%b-%y",
    "%#m-%#d-%y",
    "%m-%d-%y",
    "%#d-%#m-%y",
    "%d-%m-%y",
    "%#d.%#m.%y",
    "%d.%m.%y",
    "%y-%#m-%#d",
    "%y-%m-%d",
};

constexpr const char *kMonthNames[12] = { "January", "February", "March", "April", "May", "June",
    "July", "August", "September", "October", "November", "December" };

// Room for any formatted date: the longest format with a ten-digit year.
constexpr int kDateBuffer = 128;

int daysInMonth(qint64 year, int month)
{
    static constexpr int kDays[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

char *putTwoDigits(char *out, int value, bool dropLeadingZero)
{
    if (value >= 10 || !dropLeadingZero)
        *out++ = char('0' + value / 10);
    *out++ = char('0' + value % 10);
    return out;
}

char *putText(char *out, const char *text, size_t length)
{
    std::memcpy(out, text, length);
    return out + length;
}

// Writes the date into out (kDateBuffer bytes) and returns its length; 0 when
// the date is empty.
int formatDateInto(int dateFormat, const std::tm &date, char *out)
{
    if (dateFormat < 0 || dateFormat >= kDateFormatCount)
        return 0;
    const qint64 year = qint64(date.tm_year) + 1900;
    const int month = date.tm_mon + 1;
    const int day = date.tm_mday;
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return 0;

    char *const start = out;
    for (const char *format = kDateFormats[dateFormat]; *format;) {
        if (*format != '%') {
            *out++ = *format++;
            continue;
        }
        ++format;
        const bool dropLeadingZero = *format == '#';
        if (dropLeadingZero)
            ++format;
        switch (*format++) {
        case 'd':
            out = putTwoDigits(out, day, dropLeadingZero);
            break;
        case 'm':
            out = putTwoDigits(out, month, dropLeadingZero);
            break;
        case 'y':
            out = putTwoDigits(out, int(year % 100), false);
            break;
        case 'Y':
            out = std::to_chars(out, start + kDateBuffer, year).ptr;
            break;
        case 'b':
            out = putText(out, kMonthNames[month - 1], 3);
            break;
        case 'B':
            out = putText(out, kMonthNames[month - 1], std::strlen(kMonthNames[month - 1]));
            break;
        default:
            return 0;
        }
    }
    return int(out - start);
}

// The file, written in large blocks: the pieces are tiny and many.
class WebDataOutput
{
public:
    explicit WebDataOutput(const QString &path)
        : m_file(path)
    { }

    bool open()
    {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            return false;
        m_buffer.reserve(kBlock + kBlock / 4);
        return true;
    }
    void append(const char *bytes, qsizetype length)
    {
        m_buffer.append(bytes, length);
        if (m_buffer.size() >= kBlock)
            writeBlock();
    }
    void append(QByteArrayView bytes) { append(bytes.data(), bytes.size()); }
    void appendNumber(qint64 value)
    {
        char digits[24];
        append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    }
    // A value as a literal of the script language, followed by a comma.
    void appendLiteral(const ScriptLiteral &literal, QByteArrayView value)
    {
        literal.append(m_buffer, value);
        append(",", 1);
    }
    // The escaped inside of a literal whose quotes the caller writes.
    void appendInner(const ScriptLiteral &literal, QByteArrayView value)
    {
        literal.appendInner(m_buffer, value);
        if (m_buffer.size() >= kBlock)
            writeBlock();
    }
    // Writes what is left and closes; false when any write failed.
    bool close()
    {
        writeBlock();
        m_file.close();
        return !m_failed;
    }
    bool failed() const { return m_failed; }
    QString writeFailure() const
    {
        return QStringLiteral("Write file %1 failure!\n%2").arg(m_file.fileName(), m_error);
    }

private:
    static constexpr qsizetype kBlock = 256 * 1024;

    void writeBlock()
    {
        if (!m_failed && !m_buffer.isEmpty() && m_file.write(m_buffer) != m_buffer.size()) {
            m_failed = true;
            m_error = m_file.errorString();
        }
        m_buffer.truncate(0); // keeps the reserved block
    }

    QFile m_file;
    QByteArray m_buffer;
    bool m_failed = false;
    QString m_error;
};

// Progress of one list: rows done * 100 / rows, reported only when it changes.
class Progress
{
public:
    explicit Progress(const BuildReport &report)
        : m_report(report)
    { }
    void start(qint64 rows)
    {
        m_rows = rows;
        m_done = 0;
        send(0);
    }
    void step()
    {
        ++m_done;
        send(m_rows > 0 ? int(std::min<qint64>(m_done * 100 / m_rows, 100)) : 100);
    }
    void send(int percent)
    {
        if (percent == m_last)
            return;
        m_last = percent;
        m_report.Progress(percent);
    }

private:
    const BuildReport &m_report;
    qint64 m_rows = 0;
    qint64 m_done = 0;
    int m_last = -1;
};

int aspCodePage(int selCodePage)
{
    const int row = selCodePage >= 0 && selCodePage < kCharsetCount ? selCodePage : kUtf8CharsetRow;
    return CharsetTable[size_t(row)].codePage;
}

} // namespace

QByteArray FormatDate(int dateFormat, const std::tm &date)
{
    char buffer[kDateBuffer];
    return QByteArray(buffer, formatDateInto(dateFormat, date, buffer));
}

bool WriteWebDataFile(const WebDataSettings &settings, const QString &databasePath,
    const QString &filePath, const Translator &translator, const BuildReport &report)
{
    const bool php = settings.ScriptType == Php;
    // ASP reads its data as server-side JScript.
    const ScriptLiteral literal(
        php ? ScriptLanguage::Php : ScriptLanguage::JavaScript, settings.SelCodePage);
    WebDataOutput out(filePath);
    if (!out.open()) {
        report.Message(QStringLiteral("Open file %1 for write failure!").arg(filePath));
        return false;
    }

    if (settings.ScriptType == Asp) {
        out.append("<% @language=vbscript codepage=");
        out.appendNumber(aspCodePage(settings.SelCodePage));
        out.append("%><script LANGUAGE=\"JavaScript\" RUNAT=\"Server\">");
    }
    // The word list is an array literal, not a call: a call with one argument
    // per word fails in browsers beyond about 65,000 words.
    out.append(php ? "<?php $arrHitInfo=array(" : "arrHitInfo=[");
    report.Log(translator.Translate("Output word list") + QLatin1String("..."));

    IndexDatabase db;
    QString error;
    if (!db.OpenIndexDatabase(databasePath, &error)) {
        report.Message(error);
        out.close();
        return false;
    }
    const auto fail = [&](const QString &message) {
        report.Error(message);
        db.CloseIndexDatabase();
        out.close();
        return false;
    };
    qint64 wordRows = 0;
    qint64 pageRows = 0;
    if (!db.countRows(&pageRows, &wordRows, &error))
        return fail(error);

    // Each word opens a string that its pairs follow: "about,3,2,7,1","big,1,4
    Progress progress(report);
    progress.start(wordRows);
    QByteArray previousWord;
    bool firstEntry = true;
    bool read = db.readWords(
        [&](const StoredWord &row) {
            if (firstEntry || row.word != previousWord) {
                out.append(firstEntry ? "\"" : "\",\"");
                out.appendInner(literal, row.word);
                firstEntry = false;
                previousWord = row.word;
            }
            out.append(",", 1);
            out.appendNumber(row.fileId);
            out.append(",", 1);
            out.appendNumber(row.count);
            progress.step();
            return !out.failed();
        },
        &error);
    if (!read)
        return fail(error);
    if (out.failed())
        return fail(out.writeFailure());

    // An empty list gets no closing quote, so that it stays a well-formed empty array.
    if (!firstEntry)
        out.append("\"", 1);
    out.append(php ? "); $arrFiles=array(" : "]; arrFiles=new Array();");

    report.Log(translator.Translate("Output pages list") + QLatin1String("..."));
    progress.start(pageRows);
    qint64 recordNumber = 0;
    char date[kDateBuffer];
    read = db.readPages(
        [&](const StoredPage &page) {
            int dateLength = 0;
            if (const std::optional<std::tm> time = parseStoredTime(page.lastModified))
                dateLength = formatDateInto(settings.OutputDateFormat, *time, date);
            if (php) {
                out.append("array(");
            } else {
                out.append("arrFiles[");
                out.appendNumber(recordNumber);
                out.append("]=new Array(");
            }
            out.appendNumber(page.fileId);
            out.append(",", 1);
            out.appendLiteral(literal, page.fileName);
            out.appendLiteral(literal, QByteArrayView(date, dateLength));
            out.appendLiteral(literal, page.title);
            out.appendLiteral(literal, page.keywords);
            out.appendLiteral(literal, page.description);
            out.appendLiteral(literal, settings.OutDescripMeta == 1 ? QByteArrayView() : page.text);
            out.appendNumber(page.size);
            out.append(php ? ")," : ");", 2);
            ++recordNumber;
            progress.step();
            return !out.failed();
        },
        &error);
    if (!read)
        return fail(error);
    if (out.failed())
        return fail(out.writeFailure());

    progress.send(100);
    if (settings.ScriptType == Asp)
        out.append("</script>");
    else if (php)
        out.append("); ?>");
    db.CloseIndexDatabase();
    if (!out.close()) {
        report.Error(out.writeFailure());
        return false;
    }
    return true;
}

} // namespace vexora::build
