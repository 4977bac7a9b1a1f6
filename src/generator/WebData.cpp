#include "generator/WebData.h"

#include "generator/ScriptLiteral.h"
#include "generator/WordStem.h"
#include "platform/CharsetTable.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/Translator.h"
#include "store/IndexDatabase.h"
#include "store/IndexTime.h"
#include "util/UrlCredentials.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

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
        if (!m_file.open())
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
    // The escaped inside of a literal whose quotes the caller writes.
    void appendInner(const ScriptLiteral &literal, QByteArrayView value)
    {
        literal.appendInner(m_buffer, value);
        if (m_buffer.size() >= kBlock)
            writeBlock();
    }
    // Room for a caller that writes its pieces itself; the next append writes
    // the buffer out once it is full.
    QByteArray &buffer() { return m_buffer; }
    // Writes what is left and puts the file in place of the old one; false
    // when any write failed, and the old file then stays.
    bool close()
    {
        writeBlock();
        if (!m_failed && !m_file.commit()) {
            m_failed = true;
            m_error = m_file.errorString();
        }
        m_file.cancel();
        return !m_failed;
    }
    bool failed() const { return m_failed; }
    bool replacedLink() const { return m_file.replacedLink(); }
    QString writeFailure() const
    {
        return QStringLiteral("Write file %1 failure!\n%2").arg(m_file.target(), m_error);
    }

private:
    static constexpr qsizetype kBlock = 256 * 1024;

    void writeBlock()
    {
        if (!m_failed && !m_buffer.isEmpty() && !m_file.write(m_buffer)) {
            m_failed = true;
            m_error = m_file.errorString();
        }
        m_buffer.truncate(0); // keeps the reserved block
    }

    fs::ReplacingFile m_file;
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

// Characters of a text as a browser counts them (UTF-16 units), whatever the
// project's character set.
qint64 textUnits(QByteArrayView text, const CodePage &codePage)
{
    if (codePage.isSingleByte())
        return text.size();
    if (!codePage.isUtf8())
        return codePage.toUnicode(text).size();
    qint64 units = 0;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b & 0xC0) != 0x80)
            ++units;
        if (b >= 0xF0)
            ++units; // a character beyond the BMP takes two units
    }
    return units;
}

// The length of a page for ranking: its text and four times its title,
// keywords and description, in characters; a page without text is measured by
// its size. The search scripts divide it by six for a length in words. Both
// forms of the data carry the same figure, so both rank alike.
qint64 pageLengthUnits(const StoredPage &page, const CodePage &codePage)
{
    const qint64 text = page.text.isEmpty() ? qint64(page.size) * 256 : textUnits(page.text, codePage);
    return text
        + 4 * (textUnits(page.title, codePage) + textUnits(page.keywords, codePage)
            + textUnits(page.description, codePage));
}

// The number the search scripts take for a word's split file: a small hash of
// the word's bytes, the same sum as the scripts compute.
quint32 wordHash(QByteArrayView bytes)
{
    quint64 hash = 0;
    for (const char c : bytes)
        hash = (hash * 31 + static_cast<unsigned char>(c)) % 1000003;
    return quint32(hash);
}

} // namespace

namespace {

// The fields of a page record, comma-separated: FileID, FileName, date, Title,
// Keywords, Description, Text, Size and, when length >= 0, the ranking length.
void appendRecordFields(QByteArray &out, const ScriptLiteral &literal, const StoredPage &page,
    const WebDataSettings &settings, bool withText, qint64 length)
{
    char date[kDateBuffer];
    int dateLength = 0;
    if (const std::optional<std::tm> time = parseStoredTime(page.lastModified))
        dateLength = formatDateInto(settings.OutputDateFormat, *time, date);
    const auto number = [&out](qint64 value) {
        char digits[24];
        out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    };
    const auto text = [&](QByteArrayView value) {
        literal.append(out, value);
        out.append(',');
    };
    number(page.fileId);
    out.append(',');
    // A user name and password in an indexed address are never published.
    if (HasUrlCredentials(page.fileName))
        text(WithoutUrlCredentials(page.fileName));
    else
        text(page.fileName);
    text(QByteArrayView(date, dateLength));
    text(page.title);
    text(page.keywords);
    text(page.description);
    text(withText && settings.OutDescripMeta != 1 ? QByteArrayView(page.text) : QByteArrayView());
    number(page.size);
    if (length >= 0) {
        out.append(',');
        number(length);
    }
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
    read = db.readPages(
        [&](const StoredPage &page) {
            if (php) {
                out.append("array(");
            } else {
                out.append("arrFiles[");
                out.appendNumber(recordNumber);
                out.append("]=new Array(");
            }
            appendRecordFields(out.buffer(), literal, page, settings, true,
                settings.PageLengths ? pageLengthUnits(page, literal.codePage()) : -1);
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
    if (out.replacedLink())
        report.ReplacedLink(filePath);
    return true;
}

QString SplitDataFileName(int scriptType, char kind, int number)
{
    return QStringLiteral("webdata-%1%2.%3")
        .arg(QLatin1Char(kind))
        .arg(number)
        .arg(scriptType == Php ? QLatin1String("php") : QLatin1String("js"));
}

bool IsSplitDataFileName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^webdata-[wpt][0-9]+\\.(js|php)$"));
    return pattern.match(name).hasMatch();
}

namespace {

// One small file of the split data: the script's opening, the body, its end.
bool writeSmallFile(const QString &path, QByteArrayView head, QByteArrayView body, QByteArrayView tail,
    const BuildReport &report)
{
    fs::ReplacingFile file(path);
    // A site of many parts would wait on the disk for each; a build that
    // ends half-way is built again anyway.
    file.setSync(false);
    if (!file.open()) {
        report.Error(QStringLiteral("Open file %1 for write failure!").arg(path));
        return false;
    }
    if (!file.write(head) || !file.write(body) || !file.write(tail) || !file.commit()) {
        report.Error(QStringLiteral("Write file %1 failure!\n%2").arg(path, file.errorString()));
        return false;
    }
    if (file.replacedLink())
        report.ReplacedLink(path);
    return true;
}

} // namespace

bool WriteSplitWebData(const WebDataSettings &settings, const QString &databasePath, const QString &outputFolder,
    const Translator &translator, const BuildReport &report, QStringList *files)
{
    // What a search downloads is a word file for each of its words and a
    // file of pages for each result shown, so both are kept small: page
    // records go into files of about kChunkBytes and the words of one hash
    // into files of about kShardBytes. The records without their texts, which
    // a search of one field reads whole, go into fewer, larger files.
    constexpr qsizetype kChunkBytes = 8 * 1024;
    constexpr qsizetype kTextlessBytes = 128 * 1024;
    constexpr qint64 kShardBytes = 12 * 1024;
    constexpr qint64 kBytesPerPosting = 12;

    const bool php = settings.ScriptType == Php;
    const ScriptLiteral literal(php ? ScriptLanguage::Php : ScriptLanguage::JavaScript, settings.SelCodePage);
    const CodePage &codePage = literal.codePage();
    QString folder = outputFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QByteArray fileEnd = php ? "); ?>" : "]);";
    files->clear();

    IndexDatabase db;
    QString error;
    if (!db.OpenIndexDatabase(databasePath, &error)) {
        report.Message(error);
        return false;
    }
    const auto fail = [&](const QString &message) {
        if (!message.isEmpty())
            report.Error(message);
        db.CloseIndexDatabase();
        return false;
    };
    qint64 wordRows = 0;
    qint64 pageRows = 0;
    if (!db.countRows(&pageRows, &wordRows, &error))
        return fail(error);

    // The pages, in FileID order: every record with its text in the "p" files,
    // and without it in the "t" files that a search of one field reads whole.
    report.Log(translator.Translate("Output pages list") + QLatin1String("..."));
    Progress progress(report);
    progress.start(pageRows);
    QHash<qint64, qint64> lengths;
    lengths.reserve(pageRows);
    std::vector<qint64> starts; // the first FileID of each file of pages
    int textlessFiles = 0;
    QByteArray full;
    QByteArray fields;
    double lengthSum = 0;
    bool written = true;
    const auto writeChunk = [&](char kind, int number, QByteArray &records) {
        const QString name = SplitDataFileName(settings.ScriptType, kind, number);
        const QByteArray head = php ? QByteArray("<?php return array(")
                                    : "VxrChunk(" + QByteArray::number(number) + (kind == 'p' ? ",1,[" : ",0,[");
        written = written && writeSmallFile(folder + name, head, records, fileEnd, report);
        *files << name;
        records.truncate(0);
    };
    const auto appendRecord = [&](QByteArray &records, const StoredPage &page, bool withText, qint64 length) {
        if (!records.isEmpty())
            records.append(',');
        records.append(php ? "array(" : "[");
        appendRecordFields(records, literal, page, settings, withText, length);
        records.append(php ? ")" : "]");
    };
    bool read = db.readPages(
        [&](const StoredPage &page) {
            const qint64 length = pageLengthUnits(page, codePage);
            lengths.insert(page.fileId, length);
            // The same sum in the same order as the scripts make of the records.
            lengthSum += double(length) / 6 + 1;
            if (full.isEmpty())
                starts.push_back(page.fileId);
            appendRecord(full, page, true, length);
            appendRecord(fields, page, false, length);
            if (full.size() >= kChunkBytes)
                writeChunk('p', int(starts.size()) - 1, full);
            if (fields.size() >= kTextlessBytes)
                writeChunk('t', textlessFiles++, fields);
            progress.step();
            return written;
        },
        &error);
    if (!read)
        return fail(error);
    if (!full.isEmpty())
        writeChunk('p', int(starts.size()) - 1, full);
    if (!fields.isEmpty())
        writeChunk('t', textlessFiles++, fields);
    if (!written)
        return fail({});

    // The words: each goes to the file its hash names, with the pages it is on,
    // its count there and the page's length ("word,FileID,Count,Length,...").
    report.Log(translator.Translate("Output word list") + QLatin1String("..."));
    const int shardCount = int(std::clamp<qint64>((wordRows * kBytesPerPosting + kShardBytes - 1) / kShardBytes, 1, 100000));
    std::vector<QByteArray> shards { size_t(shardCount) };
    progress.start(wordRows);
    QByteArray previousWord;
    QByteArray *shard = nullptr;
    read = db.readWords(
        [&](const StoredWord &row) {
            if (shard == nullptr || row.word != previousWord) {
                if (shard != nullptr)
                    shard->append('"');
                // A browser hashes the word as UTF-8; PHP hashes the bytes it is given.
                // Both hash the stem, so that a search finds every form of a word in
                // the one file.
                const QByteArray stem = englishStem(row.word);
                const quint32 hash = php || codePage.isUtf8() ? wordHash(stem)
                                                              : wordHash(codePage.toUnicode(stem).toUtf8());
                shard = &shards[size_t(hash % quint32(shardCount))];
                if (!shard->isEmpty())
                    shard->append(',');
                shard->append('"');
                literal.appendInner(*shard, row.word);
                previousWord = row.word;
            }
            shard->append(',');
            shard->append(QByteArray::number(row.fileId));
            shard->append(',');
            shard->append(QByteArray::number(row.count));
            shard->append(',');
            shard->append(QByteArray::number(lengths.value(row.fileId)));
            progress.step();
            return true;
        },
        &error);
    if (!read)
        return fail(error);
    if (shard != nullptr)
        shard->append('"');
    for (int number = 0; number < shardCount; ++number) {
        const QString name = SplitDataFileName(settings.ScriptType, 'w', number);
        const QByteArray head = php ? QByteArray("<?php return array(")
                                    : "VxrShard(" + QByteArray::number(number) + ",[";
        if (!writeSmallFile(folder + name, head, shards[size_t(number)], fileEnd, report))
            return fail({});
        shards[size_t(number)] = QByteArray();
        *files << name;
    }
    progress.send(100);
    db.CloseIndexDatabase();

    // The data file itself names the others: how many word files and files
    // without texts, where each file of pages starts, and what ranking needs
    // of the whole site.
    char average[32];
    const double averageLength = pageRows > 0 ? lengthSum / double(pageRows) : 1;
    const QByteArray averageText(average, std::to_chars(average, average + sizeof average, averageLength).ptr - average);
    QByteArray startList;
    for (const qint64 start : starts) {
        if (!startList.isEmpty())
            startList.append(',');
        startList.append(QByteArray::number(start));
    }
    const QByteArray total = QByteArray::number(pageRows);
    const QByteArray textless = QByteArray::number(textlessFiles);
    const QByteArray index = php
        ? "<?php $VxrTotalFiles=" + total + "; $VxrAverageLength=" + averageText + "; $VxrSplit=array('shards'=>"
            + QByteArray::number(shardCount) + ",'textless'=>" + textless + ",'starts'=>array(" + startList
            + ")); $arrHitInfo=array(); $arrFiles=array(); ?>"
        : "VxrTotalFiles=" + total + ";VxrAverageLength=" + averageText + ";VxrSplit={shards:"
            + QByteArray::number(shardCount) + ",textless:" + textless + ",starts:[" + startList
            + "]};arrHitInfo=[];arrFiles=[];";
    const QString indexName = QStringLiteral("webdata.") + (php ? QLatin1String("php") : QLatin1String("js"));
    if (!writeSmallFile(folder + indexName, index, {}, {}, report))
        return false;
    files->prepend(indexName);
    return true;
}

} // namespace vexora::build
