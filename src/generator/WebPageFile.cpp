/*
 * Turns a web page's bytes into editable text and writes edited text back in the same byte form.
 * DecodeWebPage tries character sets in order and keeps the first whose decoded text encodes back
 * to exactly the input bytes. It records that set, the byte-order mark and the most used line
 * break in a WebPageText, which EncodeWebPage uses to undo each step. LoadWebPage and SaveWebPage
 * add file reading, a ".bak" copy and a replacing write, and report failures through message
 * strings. Every set but UTF-8 is converted through iconv.
 */
#include "generator/WebPageFile.h"

#include "platform/FileSystem.h"
#include "platform/Translator.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cerrno>
#include <iconv.h>

namespace vexora::build {

namespace {

// Converts with iconv; nullopt at the first byte or character that the other
// set cannot take back exactly.
std::optional<QByteArray> convert(QByteArrayView in, const char *from, const char *to)
{
    if (in.isEmpty())
        return QByteArray();
    const iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    // The buffer starts at twice the input plus some slack. On E2BIG it doubles and the loop calls
    // again with src and srcLeft already past what was converted, so no byte is converted twice.
    QByteArray out(in.size() * 2 + 64, Qt::Uninitialized);
    char *src = const_cast<char *>(in.data());
    size_t srcLeft = size_t(in.size());
    qsizetype used = 0;
    bool ok = true;
    for (bool flushing = false;;) {
        char *dst = out.data() + used;
        size_t dstLeft = size_t(out.size() - used);
        // The last call writes what a stateful set needs to end in its first state.
        const size_t rc = flushing ? iconv(cd, nullptr, nullptr, &dst, &dstLeft)
                                   : iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        // used is worked out from what iconv left in dstLeft before any resize, so bytes already
        // written survive the doubling.
        used = out.size() - qsizetype(dstLeft);
        if (rc == size_t(-1) && errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // A positive count from a converting call means characters were replaced by an
        // approximation, which breaks the exact round trip, so it fails the same way as an error
        // return.
        if (rc == size_t(-1) || (rc > 0 && !flushing)) {
            ok = false;
            break;
        }
        if (flushing)
            break;
        flushing = true;
    }
    iconv_close(cd);
    if (!ok)
        return std::nullopt;
    out.resize(used);
    return out;
}

std::optional<QString> decode(QByteArrayView bytes, const QByteArray &charset)
{
    if (charset == "UTF-8") {
        // hasError catches both invalid and unfinished sequences, so bytes that are not UTF-8 give
        // nullopt and the next candidate set is tried.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8(bytes);
        if (utf8.hasError())
            return std::nullopt;
        return text;
    }
    const std::optional<QByteArray> utf8 = convert(bytes, charset.constData(), "UTF-8");
    if (!utf8)
        return std::nullopt;
    return QString::fromUtf8(*utf8);
}

std::optional<QByteArray> encode(const QString &text, const QByteArray &charset)
{
    const QByteArray utf8 = text.toUtf8();
    // A lone surrogate has no UTF-8 form: Qt writes "?" for it.
    if (QString::fromUtf8(utf8) != text)
        return std::nullopt;
    if (charset == "UTF-8")
        return utf8;
    return convert(utf8, "UTF-8", charset.constData());
}

// The character set a page names in its first bytes, as an iconv name; empty
// when it names none or one that is not read byte by byte as ASCII.
QByteArray declaredCharset(const QByteArray &bytes)
{
    static const QRegularExpression xml(
        QStringLiteral("^<\\?xml[^>]*\\bencoding\\s*=\\s*[\"']([A-Za-z0-9._:-]{1,40})"));
    static const QRegularExpression charset(
        QStringLiteral("charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9._:-]{1,40})"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression wide(
        QStringLiteral("^(utf-?(16|32|7)|ucs|unicode)"), QRegularExpression::CaseInsensitiveOption);
    // Only the first 4096 bytes are searched. They are read as Latin-1 so each byte becomes one
    // character and the patterns work whatever the page's set.
    const QString head = QString::fromLatin1(bytes.left(4096));
    // An XML declaration at the very start wins over a charset= found anywhere in the head.
    QRegularExpressionMatch match = xml.match(head);
    if (!match.hasMatch())
        match = charset.match(head);
    // Names of UTF-16, UTF-32, UTF-7, UCS or "unicode" are dropped, so such a page falls back to
    // UTF-8 and then ISO-8859-1.
    if (!match.hasMatch() || wide.match(match.captured(1)).hasMatch())
        return {};
    // "utf8" and "utf-8" both become "UTF-8", so decode and encode take their Qt branch. Other
    // names reach iconv upper-cased.
    const QByteArray name = match.captured(1).toUpper().toLatin1();
    if (name == "UTF8" || name == "UTF-8")
        return "UTF-8";
    return name;
}

struct Mark
{
    QByteArrayView bytes;
    const char *charset;
};

// A CR directly followed by LF counts only as one pair. Pairs win ties, so three "\r\n" and three
// "\n" give "\r\n". Lone CR needs strictly more than LF, and text with no breaks gives "\n".
QByteArray mostUsedLineBreak(const QString &text)
{
    qsizetype crlf = 0;
    qsizetype lf = 0;
    qsizetype cr = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\r') && i + 1 < text.size()
            && text[i + 1] == QLatin1Char('\n')) {
            ++crlf;
            ++i;
        } else if (text[i] == QLatin1Char('\n')) {
            ++lf;
        } else if (text[i] == QLatin1Char('\r')) {
            ++cr;
        }
    }
    if (crlf > 0 && crlf >= lf && crlf >= cr)
        return "\r\n";
    if (cr > lf)
        return "\r";
    return "\n";
}

} // namespace

WebPageText DecodeWebPage(const QByteArray &bytes)
{
    WebPageText page;
    static const Mark marks[] = {
        { "\xEF\xBB\xBF", "UTF-8" },
        { "\xFF\xFE", "UTF-16LE" },
        { "\xFE\xFF", "UTF-16BE" },
    };
    QByteArrayView body = bytes;
    QByteArrayList candidates;
    // Only the first matching mark counts. The bytes after it are what gets decoded, and its set
    // is the only candidate before ISO-8859-1.
    for (const Mark &mark : marks) {
        if (bytes.startsWith(mark.bytes)) {
            page.byteOrderMark = mark.bytes.toByteArray();
            body = body.sliced(mark.bytes.size());
            candidates << mark.charset;
            break;
        }
    }
    // Without a mark the order is the declared set, then UTF-8, which may repeat it.
    if (candidates.isEmpty()) {
        const QByteArray declared = declaredCharset(bytes);
        if (!declared.isEmpty())
            candidates << declared;
        candidates << "UTF-8";
    }
    candidates << "ISO-8859-1";
    // A set is kept only when its text encodes back to the same bytes. For example, C3 A9 decodes
    // as UTF-8 to "é" and back to C3 A9, so UTF-8 is kept. A lone E9 fails as UTF-8 and is read as
    // ISO-8859-1.
    for (const QByteArray &charset : std::as_const(candidates)) {
        const std::optional<QString> text = decode(body, charset);
        if (!text)
            continue;
        const std::optional<QByteArray> back = encode(*text, charset);
        if (!back || *back != body)
            continue;
        page.charset = charset;
        page.lineBreak = mostUsedLineBreak(*text);
        page.text = *text;
        // "\r\n" is replaced before lone "\r", or each pair would turn into two breaks.
        page.text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        page.text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        return page;
    }
    // Not reached: every byte is a character of ISO-8859-1.
    page.byteOrderMark.clear();
    page.charset = "ISO-8859-1";
    page.text = QString::fromLatin1(bytes);
    return page;
}

std::optional<QByteArray> EncodeWebPage(const WebPageText &page, const QString &text)
{
    QString written = text;
    // Every break is written in the single recorded form, so a page with mixed breaks comes back
    // with all of them alike.
    if (page.lineBreak != "\n")
        written.replace(QLatin1Char('\n'), QString::fromLatin1(page.lineBreak));
    const std::optional<QByteArray> bytes = encode(written, page.charset);
    if (!bytes)
        return std::nullopt;
    return page.byteOrderMark + *bytes;
}

bool LoadWebPage(const QString &path, WebPageText *page, QString *message)
{
    QFile file(path);
    // A folder is refused before opening. Open and read failures give the same message.
    if (fs::isFolder(path) || !file.open(QIODevice::ReadOnly)) {
        *message = QStringLiteral("Open file '%1' for read failure! Please retry later.").arg(path);
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll does not report failure itself, so the device's error state is checked after it.
    if (file.error() != QFileDevice::NoError) {
        *message = QStringLiteral("Open file '%1' for read failure! Please retry later.").arg(path);
        return false;
    }
    *page = DecodeWebPage(bytes);
    return true;
}

QString ReplacedLinkNotice(const Translator &translator, const QString &path)
{
    return translator
        .Translate("%1 was a symbolic link: it was replaced by a file of its own, "
                   "and what it pointed to was left unchanged.")
        .arg(path);
}

bool SaveWebPage(const QString &path, const WebPageText &page, const QString &text,
    const Translator &translator, QString *message, QString *notice)
{
    // Cleared first, so a failed save leaves no notice behind.
    if (notice)
        notice->clear();
    // Encoding is checked before any file is touched, so a text the set cannot hold leaves both
    // the page and its copy as they were.
    const std::optional<QByteArray> bytes = EncodeWebPage(page, text);
    if (!bytes) {
        *message
            = translator
                  .Translate("The web page code holds characters that the page's character set "
                             "%1 cannot hold; the page was not saved.")
                  .arg(QString::fromLatin1(page.charset));
        return false;
    }
    // The copy and the page are new files renamed into place: a link that
    // someone who can write into the page's folder put there is replaced.
    const QString backup = path + QStringLiteral(".bak");
    QString error;
    bool backupWasLink = false;
    // A failed copy stops the save before the page itself is opened.
    if (!fs::copyFile(path, backup, true, &error, &backupWasLink)) {
        *message
            = QStringLiteral("Backup file '%1' to '%2' failure! \n%3").arg(path, backup, error);
        return false;
    }
    fs::ReplacingFile out(path);
    if (!out.open(QFile::permissions(path))) {
        *message = QStringLiteral(
            "Open file \"%1\" for write failure! Make sure you have right to write "
            "the file.")
                       .arg(path);
        return false;
    }
    out.write(*bytes);
    // The message depends on failedToReplace: a failed rename over the old page reads "Overwrite",
    // any other failure reads "Write".
    if (!out.commit()) {
        *message = (out.failedToReplace() ? QStringLiteral("Overwrite file '%1' failure! \n%2")
                                          : QStringLiteral("Write file '%1' failure! \n%2"))
                       .arg(path, out.errorString());
        return false;
    }
    // Link notices are built only after the commit succeeds.
    QStringList replaced;
    if (backupWasLink)
        replaced << ReplacedLinkNotice(translator, backup);
    if (out.replacedLink())
        replaced << ReplacedLinkNotice(translator, path);
    if (notice)
        *notice = replaced.join(QLatin1Char('\n'));
    return true;
}

} // namespace vexora::build
