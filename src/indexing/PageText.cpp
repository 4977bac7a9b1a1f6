/*
 * Turns fetched pages and local documents into the plain text, title and meta fields that are
 * stored. PageText holds the settings and the project code page. It sorts file names and URLs into
 * document types by their extension lists, and its ParsePage scans HTML, or flattens plain text,
 * into an ExtractedPage after dropping <noindex> blocks. DocumentReader uses a PageText to read a
 * document's bytes from a path or from an open descriptor, under the size limit from the settings.
 * PDF, RTF, DOC, XLS and PPT go through the DocumentConverter, and ZIP-based office and epub files
 * go through readOpenDocument; converted text is recoded from UTF-8 into the project code page.
 */
#include "indexing/PageText.h"

#include "indexing/OpenDocument.h"
#include "platform/FileSystem.h"
#include "platform/Translator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <memory>

#include <unistd.h>

namespace vexora {

namespace {

// Up to limit bytes from the start of the open file fd; false with errno.
bool readOpenFile(int fd, qint64 limit, QByteArray &data)
{
    data.clear();
    qint64 got = 0;
    // The buffer starts at 64 KiB and doubles each time it fills, capped at limit: with a 1 MiB
    // limit it goes 64, 128, 256, 512 KiB, then 1 MiB.
    while (got < limit) {
        // Most pages are small: the buffer grows with what comes.
        if (data.size() == got)
            data.resize(qMin(limit, qMax<qint64>(64 * 1024, 2 * got)));
        // pread at offset got reads from the file's start whatever the descriptor's file offset
        // is, and leaves that offset unmoved.
        const ssize_t read = ::pread(fd, data.data() + got, size_t(data.size() - got), got);
        // An interrupted call retries the same read.
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return false;
        // Zero bytes means the file ended before the limit.
        if (read == 0)
            break;
        got += read;
    }
    // Drops the unused tail left by the last growth.
    data.truncate(got);
    return true;
}

// Loops over partial writes; a write that reports zero bytes counts as failure, so the loop cannot
// spin.
bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// Copies the open file fd, from its start, to the end of the open file to;
// false with errno, or when *stop turned true.
bool copyOpenFile(int fd, int to, const std::atomic<bool> *stop)
{
    // In-kernel copies ask for 64 MiB at a time, and the stop flag is checked between chunks.
    constexpr size_t kChunk = 64 * 1024 * 1024;
    // offset is the read position in fd: copy_file_range advances it, and the fallback branch adds
    // each chunk to it; the destination is written at its own file position.
    loff_t offset = 0;
    bool inKernel = true;
    for (;;) {
        if (stop && stop->load())
            return false;
        ssize_t copied = 0;
        if (inKernel) {
            copied = ::copy_file_range(fd, &offset, to, nullptr, kChunk, 0);
            // Some file systems (and kernels before 5.19 across file systems)
            // cannot: the bytes then pass through here.
            if (copied < 0 && offset == 0
                && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                // The fallback is taken only when the very first call fails with one of these
                // errors; a failure after bytes were copied ends the copy with false.
                inKernel = false;
                continue;
            }
        } else {
            // Fallback: 64 KiB at a time through a stack buffer, read from offset in fd and
            // written at the current position of to.
            char buffer[64 * 1024];
            copied = ::pread(fd, buffer, sizeof buffer, offset);
            if (copied > 0 && !writeAll(to, buffer, copied))
                return false;
            if (copied > 0)
                offset += copied;
        }
        // Interrupted calls from either branch retry.
        if (copied < 0 && errno == EINTR)
            continue;
        // Zero bytes is end of file and success; a negative result returns false with errno from
        // that call.
        if (copied <= 0)
            return copied == 0;
    }
}

// States of scanHtml; InTitle, InScript and InStyle count as inside an element, where a ">" does
// not end a tag.
enum ScanState { Text = 0, InTag = 1, InTitle = 2, InScript = 3, InStyle = 4 };

bool isWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Control characters show as nothing useful: they are read as blanks.
bool isBlank(char c)
{
    // Tab, newline and the other control whitespace are blank too, so they pass both tests; NUL is
    // not blank.
    return (uchar(c) < 0x20 || c == 0x7F) && c != '\0';
}

// A byte of a page's text that the scanner keeps as it is: no tag, blank,
// character reference or blanked sign. Inside an element (the title) a ">"
// is text too.
bool isPlainText(char c, bool inElement)
{
    return c != '<' && (inElement || c != '>') && c != '&' && c != '"' && c != '$'
           && !isWhitespace(c) && !isBlank(c);
}

// Appends one space unless the text is empty or already ends in whitespace.
void appendSpace(QByteArray &text)
{
    if (!text.isEmpty() && !isWhitespace(text.back()))
        text += ' ';
}

// Runs for every byte of a page: the first byte decides most calls.
template <qsizetype N>
bool startsWithAt(QByteArrayView text, qsizetype pos, const char (&word)[N])
{
    // len leaves out the literal's terminating NUL: for "title" N is 6 and len 5. A negative pos
    // or a word running past the end gives false instead of reading out of range.
    constexpr qsizetype len = N - 1;
    return pos >= 0 && pos + len <= text.size() && text[pos] == word[0]
           && std::memcmp(text.data() + pos, word, size_t(len)) == 0;
}

// Double quotes and dollar signs are blanked in stored fields, and control
// characters too. The texts are otherwise kept as the page wrote them: the
// builder writes each one through the escaping writer of its language.
void blankField(QByteArray &field)
{
    // Replaced in place, so the field keeps its length.
    for (char &c : field) {
        if (c == '$' || c == '"' || isBlank(c))
            c = ' ';
    }
}

// The ">" that ends a meta tag: a ">" inside a double-quoted value is text of
// the value. When the quotes do not pair up, the first ">" ends the tag; an
// unclosed tag runs to the end of the source.
qsizetype metaTagEnd(const QByteArray &source, qsizetype from)
{
    // quoted flips at each double quote, and a ">" counts only while the quotes so far pair up: in
    // name="a>b" content="c"> the inner ">" is passed and the last one returned.
    bool quoted = false;
    for (qsizetype i = from; i < source.size(); ++i) {
        if (source[i] == '"')
            quoted = !quoted;
        else if (source[i] == '>' && !quoted)
            return i;
    }
    // Reached when no unquoted ">" exists, as with content="a>b whose quote stays open: the ">"
    // after a is returned.
    const qsizetype first = source.indexOf('>', from);
    return first < 0 ? source.size() : first;
}

bool isConvertedExtension(QStringView extension)
{
    // The comparison is exact, so callers pass the extension in lower case.
    return extension == u"rtf" || extension == u"doc" || extension == u"xls" || extension == u"ppt";
}

} // namespace

bool IsConvertedDocumentExtension(QStringView extension)
{
    return extension == u"pdf" || isConvertedExtension(extension) || isOpenDocumentExtension(extension);
}

void RemoveMarkedBlocks(QByteArray &text, QByteArrayView open, QByteArrayView close)
{
    // from is where the next search for the open marker begins.
    qsizetype from = 0;
    for (;;) {
        const qsizetype start = text.indexOf(open, from);
        if (start < 0)
            return;
        // The close marker is sought only after the whole open marker; an open marker without a
        // close ends the work, leaving that block and every later one in place.
        const qsizetype end = text.indexOf(close, start + open.size());
        if (end < 0)
            return;
        // Removes both markers and everything between them. In
        // a<noi<noindex>x</noindex>ndex>y</noindex> the cut leaves a<noindex>y</noindex>, and
        // restarting open.size() - 1 bytes before the cut finds the rejoined marker.
        text.remove(start, end + close.size() - start);
        // The deletion can join the halves of a marker just in front of it.
        from = qMax<qsizetype>(0, start - open.size() + 1);
    }
}

void RemoveNoIndexBlocks(QByteArray &text)
{
    RemoveMarkedBlocks(text, "<noindex>", "</noindex>");
}

// Leading and trailing whitespace vanish and each inner run becomes one space: "  a \n b  " gives
// "a b".
QByteArray FoldWhitespace(QByteArrayView text)
{
    QByteArray result;
    result.reserve(text.size());
    // A pending space is set only once something was kept and is written only before a later byte,
    // which drops both ends.
    bool pendingSpace = false;
    for (const char c : text) {
        if (isWhitespace(c)) {
            pendingSpace = !result.isEmpty();
            continue;
        }
        if (pendingSpace)
            result += ' ';
        pendingSpace = false;
        result += c;
    }
    return result;
}

PageText::PageText(PageTextSettings settings)
    : m_settings(std::move(settings))
    , m_codePage(m_settings.SelCodePage)
{
    // Each comma-separated setting becomes a list of trimmed, lowered entries, and a list's index
    // is the DocumentType value ClassifyExtension returns, so this order of the three lists
    // matters.
    const QByteArray *lists[3]
        = { &m_settings.HtmlFileType, &m_settings.TextFileType, &m_settings.MultimediaType };
    for (int i = 0; i < 3; ++i) {
        for (const QByteArray &item : lists[i]->split(','))
            m_typeLists[i].append(m_codePage.toLower(item.trimmed()));
    }
}

QByteArray PageText::toProjectText(const QString &text) const
{
    // UTF-16 to UTF-8, then into the project code page, the same one the extension lists were
    // lowered with.
    return m_codePage.fromUtf8(text.toUtf8());
}

DocumentType PageText::ClassifyExtension(QByteArrayView extension) const
{
    // A query after the extension is dropped: "php?id=1" is looked up as "php".
    const qsizetype question = extension.indexOf('?');
    if (question >= 0)
        extension = extension.first(question);
    const QByteArray lower = m_codePage.toLower(extension);
    // A slash means the dot belonged to a folder or host name: "b/c" gives NoExtension.
    if (lower.contains('/') || lower.contains('\\'))
        return NoExtension;
    // The first list that holds the extension wins, so an extension listed twice takes the earlier
    // type.
    for (int i = 0; i < 3; ++i) {
        if (m_typeLists[i].contains(lower))
            return DocumentType(i);
    }
    return NotIndexed;
}

ClassifiedName PageText::ClassifyFileName(const QString &fileName) const
{
    ClassifiedName result;
    const QByteArray name = toProjectText(fileName);
    // The last dot decides: "report.tar.gz" gives "gz". The extension is stored lowered whatever
    // type it gets.
    const qsizetype dot = name.lastIndexOf('.');
    if (dot < 0) {
        result.type = NoExtension;
        return result;
    }
    result.extension = m_codePage.toLower(QByteArrayView(name).sliced(dot + 1));
    result.type = ClassifyExtension(result.extension);
    return result;
}

ClassifiedName PageText::ClassifyUrl(QByteArrayView url) const
{
    ClassifiedName result;
    // An empty URL is the only case with ok false.
    if (url.isEmpty()) {
        result.ok = false;
        return result;
    }
    // A URL ending in a separator is classified as an HTML page with an empty extension.
    if (url.endsWith('/') || url.endsWith('\\')) {
        result.type = HtmlPage;
        return result;
    }
    // The query and then the ;parameters are cut before the dot is sought: "a/b.php;s=1?x=2.y"
    // gives "php".
    const qsizetype question = url.indexOf('?');
    if (question >= 0)
        url = url.first(question);
    const qsizetype semicolon = url.indexOf(';');
    if (semicolon >= 0)
        url = url.first(semicolon);
    const qsizetype dot = url.lastIndexOf('.');
    if (dot < 0) {
        result.type = HtmlPage;
        return result;
    }
    result.extension = m_codePage.toLower(url.sliced(dot + 1));
    result.type = ClassifyExtension(result.extension);
    if (result.type == NoExtension) // the dot was in a host or folder name
        result.type = HtmlPage;
    return result;
}

bool PageText::CutBeforeBody(QByteArray &text) const
{
    // The position found in the lowered copy is applied to the original, so this relies on toLower
    // keeping byte positions. Everything from "<body" on is dropped, keeping the head; without it
    // the text stays whole and false is returned.
    const qsizetype body = m_codePage.toLower(text).indexOf("<body");
    if (body < 0)
        return false;
    text.truncate(body);
    return true;
}

MetaTag PageText::ParseMetaTag(QByteArrayView tagText) const
{
    MetaTag tag;
    // Names are sought in the lowered copy, but the content value is cut from tagText at the same
    // positions, so content keeps its case.
    const QByteArray lower = m_codePage.toLower(tagText);
    const qsizetype n = lower.size();
    auto skipWhitespace = [&](qsizetype i) {
        while (i < n && isWhitespace(lower[i]))
            ++i;
        return i;
    };

    // The first "name" followed by "=", wherever it stands.
    qsizetype value = -1;
    // A "name" with no "=" after it, as in content="name list", is passed over and the search
    // resumes one byte later.
    for (qsizetype at = lower.indexOf("name"); at >= 0; at = lower.indexOf("name", at + 1)) {
        const qsizetype eq = skipWhitespace(at + 4);
        if (eq < n && lower[eq] == '=') {
            value = skipWhitespace(eq + 1);
            break;
        }
    }
    if (value < 0)
        return tag;
    // A quoted name runs to the next double quote; with no closing quote the name stays empty, but
    // the content is still sought.
    if (value < n && lower[value] == '"') {
        const qsizetype close = lower.indexOf('"', value + 1);
        if (close >= 0)
            tag.name = lower.sliced(value + 1, close - value - 1);
    } else {
        // An unquoted name runs to the next whitespace or the end: name=robots content="x" gives
        // "robots".
        qsizetype end = value;
        while (end < n && lower[end] != ' ' && lower[end] != '\t' && lower[end] != '\r'
            && lower[end] != '\n')
            ++end;
        tag.name = lower.sliced(value, end - value);
    }

    // The first "content" followed by "=" and an opening double quote.
    qsizetype start = -1;
    // A content= without an opening double quote is skipped, so unquoted content values are never
    // read.
    for (qsizetype at = lower.indexOf("content"); at >= 0; at = lower.indexOf("content", at + 1)) {
        const qsizetype eq = skipWhitespace(at + 7);
        if (eq >= n || lower[eq] != '=')
            continue;
        const qsizetype quote = skipWhitespace(eq + 1);
        if (quote < n && lower[quote] == '"') {
            start = quote + 1;
            break;
        }
    }
    if (start < 0)
        return tag;
    // The value ends at the first double quote without a backslash before it;
    // an empty value ends at once.
    for (qsizetype i = start; i < n; ++i) {
        // A quote with a backslash before it is passed over and the backslash stays in the value;
        // with no closing quote at all the content stays empty.
        if (tagText[i] == '"' && (i == start || tagText[i - 1] != '\\')) {
            tag.content = FoldWhitespace(tagText.sliced(start, i - start));
            break;
        }
    }
    // found means an opening quote of content was seen, even when the value was empty or unclosed.
    tag.found = true;
    return tag;
}

void PageText::applyMetaTag(QByteArrayView tagText, ExtractedPage &page, bool &robots) const
{
    MetaTag tag = ParseMetaTag(tagText);
    // Each match replaces the earlier value, so the last tag of a name wins; single quotes become
    // spaces in keywords and description only.
    if (tag.name == "keywords") {
        page.keywords = tag.content.replace('\'', ' ');
    } else if (tag.name == "description") {
        page.description = tag.content.replace('\'', ' ');
    } else if (tag.name == "linkdescription") {
        page.linkDescription = tag.content;
    } else if (tag.name == "robots" && m_settings.RespectRobotsMeta == 1) {
        const QByteArray content = m_codePage.toLower(tag.content);
        if (content.contains("noindex") || content.contains("none"))
            robots = true;
    }
}

void PageText::scanHtml(const QByteArray &source, ExtractedPage &page, bool &robots) const
{
    // Tag names are matched in the lowered copy while text is copied from source, so both need
    // equal lengths.
    const QByteArray lower = m_codePage.toLower(source);
    const qsizetype n = source.size();
    // Bytes before the first ">" are skipped: for "junk<p>Hi" only "Hi" is kept.
    int state = InTag; // nothing before the first ">" is text
    // Only the first title element fills page.title; later ones are handled as ordinary tags.
    bool titleSeen = false;
    qsizetype p = 0;
    while (p < n) {
        const char c = source[p];
        const bool inElement = state == InTitle || state == InScript || state == InStyle;
        // Outside elements each ">" ends a tag and adds a word break, so "a<br>b" gives "a b".
        if (c == '>' && !inElement) {
            state = Text;
            appendSpace(page.bodyText);
            ++p;
            continue;
        }
        if (c == '<') {
            // Inside title, script or style a "<" does not leave the element; only a matching
            // closing tag does.
            if (!inElement)
                state = InTag;
            qsizetype i = p + 1;
            while (i < n && isWhitespace(source[i]))
                ++i;
            // The length checks require at least one byte after the tag name.
            if (i + 5 < n) {
                if (!titleSeen && startsWithAt(lower, i, "title")) {
                    state = InTitle;
                    titleSeen = true;
                    // The opening title tag is skipped through its ">"; an unclosed one ends the
                    // scan.
                    const qsizetype close = source.indexOf('>', i + 5);
                    if (close < 0)
                        break;
                    p = close + 1;
                    continue;
                }
                if (state == InTitle) {
                    // Leaves the title at "</title", so the following ">" closes that tag and
                    // starts body text.
                    if (startsWithAt(lower, i, "/title")) {
                        state = InTag;
                        p = i + 6;
                        continue;
                    }
                    // Any other "<" inside the title is kept as a character, and the bytes after
                    // it are then read as title text.
                    page.title += '<';
                }
            }
            if (i + 6 < n) {
                // Script and style contents keep nothing because neither state has a target, but
                // each "<" in them is still examined for a closing tag.
                if (startsWithAt(lower, i, "script")) {
                    state = InScript;
                    p = i + 6;
                    continue;
                }
                if (startsWithAt(lower, i, "/script")) {
                    state = InTag;
                    p = i + 7;
                    continue;
                }
            }
            if (i + 5 < n) {
                if (startsWithAt(lower, i, "style")) {
                    state = InStyle;
                    p = i + 5;
                    continue;
                }
                if (startsWithAt(lower, i, "/style")) {
                    state = InTag;
                    p = i + 6;
                    continue;
                }
            }
            // The bytes after "meta" up to the tag's ">" go to applyMetaTag, and scanning resumes
            // past that ">".
            if (i + 3 < n && startsWithAt(lower, i, "meta")) {
                qsizetype close = metaTagEnd(source, i + 4);
                applyMetaTag(QByteArrayView(source).sliced(i + 4, close - i - 4), page, robots);
                p = close + 1;
                continue;
            }
            // Any other tag: its name and attributes are read in the current state, which outside
            // elements keeps nothing.
            p = i;
            continue;
        }

        // Text goes to the title in InTitle and to the body in Text; InTag, InScript and InStyle
        // keep nothing.
        QByteArray *target
            = state == InTitle ? &page.title : (state == Text ? &page.bodyText : nullptr);
        // Whitespace, control bytes and &nbsp; give at most one space together: "a \t&nbsp;b"
        // gives "a b".
        if (isWhitespace(c) || isBlank(c) || startsWithAt(source, p, "&nbsp;")) {
            if (target)
                appendSpace(*target);
            p += c == '&' ? 6 : 1;
            continue;
        }
        // &quot; is dropped outright, like a bare double quote.
        if (startsWithAt(source, p, "&quot;")) {
            p += 6;
            continue;
        }
        ++p;
        if (!target) {
            // Nothing is kept before the next tag (or, in a tag, its end).
            while (p < n && source[p] != '<' && (inElement || source[p] != '>'))
                ++p;
            continue;
        }
        // Bare double quotes and dollar signs are dropped one byte at a time.
        if (c == '"' || c == '$')
            continue;
        // The bytes kept as they are go in a run at a time.
        qsizetype end = p;
        while (end < n && isPlainText(source[end], inElement))
            ++end;
        // Appends c, at p - 1, with the run after it; other entities are kept as written, since a
        // "&" as c starts a run and "&amp;" is copied whole.
        target->append(source.constData() + p - 1, end - p + 1);
        p = end;
    }
}

bool PageText::ParsePage(const QByteArray &source, DocumentType type,
    const QByteArray &defaultTitle, ExtractedPage &page) const
{
    // Reset first, so nothing from an earlier call survives any return path.
    page = ExtractedPage();
    // An empty source gives only the default title and false; other input returns true, even when
    // robots meta wipes the page.
    if (source.isEmpty()) {
        page.title = defaultTitle;
        return false;
    }
    QByteArray text = source;
    // noindex blocks leave a copy before any scanning, for HTML and plain text alike.
    RemoveNoIndexBlocks(text);

    bool robots = false;
    if (type == HtmlPage) {
        scanHtml(text, page, robots);
    } else if (type == TextDocument) {
        // Line breaks and tabs become spaces, and each non-overlapping run of three spaces becomes
        // one, so four spaces shrink to two and five to three.
        text.replace('\r', ' ');
        text.replace('\n', ' ');
        text.replace('\t', ' ');
        text.replace("   ", " ");
        blankField(text);
        page.bodyText = std::move(text);
    }

    // linkDescription is not blanked here; it is stored as parsed.
    blankField(page.title);
    blankField(page.keywords);
    blankField(page.description);

    if (page.title.isEmpty())
        page.title = defaultTitle;

    // A robots noindex or none empties every field but keeps the default title.
    if (robots) {
        page = ExtractedPage();
        page.title = defaultTitle;
    }
    return true;
}

DocumentReader::DocumentReader(const PageText &pageText, DocumentConverter *converter,
    const Translator &translator, std::function<void(const QString &)> outputLog)
    : m_pageText(pageText)
    , m_converter(converter)
    , m_translator(translator)
    , m_outputLog(std::move(outputLog))
{ }

void DocumentReader::reportError(const QString &message, const Control &control) const
{
    // Lines go to control.errorLines when given, else to the output log; with neither the message
    // is dropped.
    const QString line = m_translator.Translate("Error") + QStringLiteral(": ") + message;
    if (control.errorLines)
        control.errorLines->append(line);
    else if (m_outputLog)
        m_outputLog(line);
}

qint64 DocumentReader::byteLimit() const
{
    const PageTextSettings &s = m_pageText.settings();
    // The KB setting applies only when IndexLargeFileRestrict is 1: 512 gives 524288 bytes, and a
    // negative setting gives 0.
    if (s.IndexLargeFileRestrict == 1)
        return qMax<qint64>(0, s.IndexLargeFileRestrictKB) * 1024;
    return kMaxDocumentBytes;
}

bool DocumentReader::readFile(
    const QString &path, int fd, QByteArray &text, const Control &control) const
{
    QByteArray data;
    if (fd >= 0) {
        // The descriptor is read from its start by pread, so its file offset stays where it was.
        if (!readOpenFile(fd, byteLimit(), data)) {
            // The system message is cut to kMessageBuffer characters.
            reportError(
                QStringLiteral("Open the file \"%1\" for read failure! %2")
                    .arg(path, QString::fromLocal8Bit(std::strerror(errno)).left(kMessageBuffer)),
                control);
            return false;
        }
    } else {
        QFile file(path);
        // A failed open and a failed read both leave an error on the file and are reported.
        if (file.open(QIODevice::ReadOnly))
            data = file.read(byteLimit());
        if (file.error() != QFileDevice::NoError) {
            reportError(QStringLiteral("Open the file \"%1\" for read failure! %2")
                            .arg(path, file.errorString().left(kMessageBuffer)),
                control);
            return false;
        }
    }
    // A UTF-16 little-endian byte order mark switches to code-unit decoding; the byte limit
    // already applied to the raw bytes.
    if (data.startsWith("\xFF\xFE")) {
        // UTF-16 little-endian: whole code units up to the first zero one.
        QByteArrayView units = QByteArrayView(data).sliced(2);
        qsizetype end = 0;
        // For units 41 00 42 00 00 00 43 00 the scan stops at end 4, so two units are decoded; an
        // odd last byte is never included.
        while (end + 1 < units.size() && (units[end] != 0 || units[end + 1] != 0))
            end += 2;
        text = m_pageText.codePage().fromUtf16Le(units.first(end));
        return true;
    }
    // Other text ends at its first NUL byte.
    const qsizetype zero = data.indexOf('\0');
    if (zero >= 0)
        data.truncate(zero);
    text = std::move(data);
    return true;
}

bool DocumentReader::ReadDocumentText(const QString &path, DocumentType type, int indexStrategy,
    QByteArray &text, DocumentProperties &properties, const Control &control) const
{
    // Outputs are reset first; the file-name title set below can remain when a later step fails.
    text.clear();
    properties = DocumentProperties();
    // Without a descriptor a missing path returns false with no error line.
    if (control.fd < 0 && !QFileInfo::exists(path))
        return false;

    const qsizetype slash = qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    // documentName, when set, replaces the last path component for the title and temporary names.
    const QString fileName = control.documentName.isEmpty() ? path.mid(slash + 1) : control.documentName;
    const qsizetype pathDot = path.lastIndexOf(u'.');
    // The extension comes from the path, not from documentName, and is lowered for the comparisons
    // below.
    const QString extension = pathDot < 0 ? path : path.mid(pathDot + 1).toLower();
    const qsizetype nameDot = fileName.lastIndexOf(u'.');
    const bool wantProperties = m_pageText.settings().GetDocProperty == 1;
    ConversionContext context;
    context.stop = control.stop;
    context.textLimit = byteLimit();
    // Captures control by reference, so context must not outlive this call.
    context.reportError = [&](const QString &message) { reportError(message, control); };
    const QString tempDir = m_pageText.settings().TempDir.isEmpty() ? QDir::tempPath()
                                                                    : m_pageText.settings().TempDir;

    // The converters read their document by name. An open file is copied into
    // the temporary folder first (a file of the program's own, which no one
    // else can swap), so that they read what was opened.
    QString converterPath = path;
    // The copy is held until this function returns; QTemporaryFile removes its file when
    // destroyed, so the converters must finish first.
    std::unique_ptr<QTemporaryFile> copy;
    const auto converterInput = [&] {
        // Reading by path needs no copy: the converters get path itself.
        if (control.fd < 0)
            return true;
        // The template keeps the extension, so the copy has the document's suffix.
        copy = std::make_unique<QTemporaryFile>(
            tempDir + QStringLiteral("/document-XXXXXX.") + extension);
        if (!copy->open()) {
            reportError(QStringLiteral("Create file '%1' failure! \n%2")
                            .arg(copy->fileTemplate(), copy->errorString()),
                control);
            return false;
        }
        if (!copyOpenFile(control.fd, copy->handle(), control.stop)) {
            // errno is saved before the stop flag is read and the message is built.
            const int error = errno;
            // A copy ended by the stop flag fails without an error line.
            if (!(control.stop && control.stop->load()))
                reportError(
                    QStringLiteral("Create file '%1' failure! \n%2")
                        .arg(copy->fileName(), QString::fromLocal8Bit(std::strerror(error))),
                    control);
            return false;
        }
        // Closing leaves the file on disk for the converter; documentPath holds the original path
        // only when a copy is read.
        copy->close();
        converterPath = copy->fileName();
        context.documentPath = path;
        return true;
    };

    bool converted = false;
    if (type == TextDocument) {
        // The file name without its extension is the first title: "report" for "report.pdf".
        properties.docTitle
            = m_pageText.toProjectText(nameDot < 0 ? fileName : fileName.left(nameDot));
        if (extension == u"pdf") {
            if (!m_converter || !converterInput())
                return false;
            // A name of its own: documents of one name from several folders
            // may be converted at the same time.
            QTemporaryFile textFile(tempDir + QLatin1Char('/')
                + (nameDot < 0 ? fileName : fileName.left(nameDot))
                + QStringLiteral("-XXXXXX.txt"));
            // Opened only to create a unique name and closed at once, so the converter can write
            // it by name; it is removed when textFile goes out of scope.
            if (!textFile.open()) {
                reportError(QStringLiteral("Create file '%1' failure! \n%2").arg(textFile.fileTemplate(), textFile.errorString()),
                            control);
                return false;
            }
            textFile.close();
            // pdftotext reads text its owner forbids copying; pdfinfo tells.
            DocumentProperties pdfProperties = properties;
            bool copyAllowed = true;
            m_converter->GetPdfInfo(converterPath, pdfProperties, copyAllowed, context);
            // A document that forbids copying text is refused before conversion.
            if (!copyAllowed) {
                reportError(QStringLiteral("You have no permission to read text from the PDF file \"%1\"!").arg(path),
                            control);
                return false;
            }
            if (!m_converter->ConvertPdfToText(converterPath, textFile.fileName(), context))
                return false;
            if (wantProperties)
                properties = pdfProperties;
            // The converter's output file is read under the same byte limit, then recoded from
            // UTF-8.
            if (!readFile(textFile.fileName(), -1, text, control))
                return false;
            text = m_pageText.codePage().fromUtf8(text);
            converted = true;
        } else if (isConvertedExtension(extension)) {
            if (!m_converter || !converterInput())
                return false;
            bool ok = false;
            if (extension == u"rtf")
                ok = m_converter->ConvertRtfToText(converterPath, text, context);
            else if (extension == u"doc")
                ok = m_converter->ConvertDocToText(converterPath, text, context);
            else if (extension == u"xls")
                ok = m_converter->ConvertXlsToText(converterPath, text, context);
            else
                ok = m_converter->ConvertPptToText(converterPath, text, context);
            if (!ok) {
                // Cleared so no text from a failed conversion is returned.
                text.clear();
                return false;
            }
            converted = true;
        } else if (isOpenDocumentExtension(extension)) {
            OpenDocumentText document;
            QString why;
            // Read in process, from the open descriptor when there is one, with byteLimit as the
            // reader's text limit.
            const OpenDocumentResult result = control.fd >= 0
                ? readOpenDocument(control.fd, extension, byteLimit(), document, &why)
                : readOpenDocument(path, extension, byteLimit(), document, &why);
            if (result != OpenDocumentResult::Ok) {
                // The reader's reason follows the path in the error line.
                reportError(QStringLiteral("%1: %2").arg(path, why), control);
                return false;
            }
            const CodePage &codePage = m_pageText.codePage();
            text = codePage.fromUtf8(document.text);
            if (wantProperties) {
                // Only non-empty document properties replace the defaults, so a document without a
                // title keeps the file-name title.
                for (const auto &[from, to] : { std::pair { &document.title, &properties.docTitle },
                                                std::pair { &document.keywords, &properties.docKeywords },
                                                std::pair { &document.description, &properties.docDescription } })
                    if (!from->isEmpty())
                        *to = codePage.fromUtf8(*from);
            }
            // converted marks that text is filled, so the file itself is not read below.
            converted = true;
        }
        // Converted text obeys the same limit as a file read from disk.
        if (converted && text.size() > byteLimit())
            text.truncate(m_pageText.codePage().wholeCharPrefix(text, byteLimit()));
    } else if (type == MediaFile) {
        // Media files are not read; their title is the whole file name, extension included.
        properties.docTitle = m_pageText.toProjectText(fileName);
    }

    // HTML pages and text files of no converted kind, such as .txt, are read as they are.
    if (type != MediaFile && !converted && !readFile(path, control.fd, text, control))
        return false;
    // With indexStrategy 1 an HTML page keeps only what comes before "<body".
    if (type == HtmlPage && indexStrategy == 1)
        m_pageText.CutBeforeBody(text);

    // Property fields are blanked for every type, whether they came from a name, a converter or
    // the document.
    for (QByteArray *field :
        { &properties.docTitle, &properties.docKeywords, &properties.docDescription })
        blankField(*field);
    return true;
}

} // namespace vexora
