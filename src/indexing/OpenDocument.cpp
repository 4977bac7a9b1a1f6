#include "indexing/OpenDocument.h"

#include "indexing/ZipArchive.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>
#include <functional>
#include <vector>

namespace vexora {

namespace {

// A property is one line of a search result; a hostile file must not make it
// megabytes long.
constexpr qint64 kMaxPropertyBytes = 64 * 1024;

constexpr QStringView kDcNamespace = u"http://purl.org/dc/elements/1.1/";
constexpr QStringView kOfficeNamespace = u"urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr QStringView kTextNamespace = u"urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr QStringView kTableNamespace = u"urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr QStringView kMetaNamespace = u"urn:oasis:names:tc:opendocument:xmlns:meta:1.0";

// Keeps at most limit bytes, never half a character.
void cutUtf8(QByteArray &text, qint64 limit)
{
    if (text.size() <= limit)
        return;
    qsizetype cut = qsizetype(limit);
    while (cut > 0 && (uchar(text[cut]) & 0xC0) == 0x80)
        --cut;
    text.truncate(cut);
}

bool isXmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// The document's text as it is read: lines ended once, blanks between words
// once, and the whole cut on a UTF-8 character at the limit.
class TextSink
{
public:
    explicit TextSink(qint64 limit)
        : m_limit(qMax<qint64>(0, limit))
    { }

    bool full() const { return m_full || m_text.size() >= m_limit; }
    qsizetype size() const { return m_text.size(); }

    // Character data. Folded, as ODF and XHTML read it, each run of whitespace
    // is one blank; otherwise every whitespace character is a blank of its own.
    void addText(QStringView text, bool fold)
    {
        QString piece = m_highSurrogate;
        m_highSurrogate.clear();
        piece.reserve(piece.size() + text.size());
        for (QChar c : text) {
            if (!isXmlSpace(c))
                piece += c;
            else if (!fold)
                piece += u' ';
            else if (piece.isEmpty() ? !atWordStart() : piece.back() != u' ')
                piece += u' ';
        }
        // A character split between two reads of the parser is kept whole.
        if (!piece.isEmpty() && piece.back().isHighSurrogate()) {
            m_highSurrogate = piece.back();
            piece.chop(1);
        }
        put(piece.toUtf8());
    }
    void addSpaces(qint64 count)
    {
        if (full())
            return;
        put(QByteArray(qsizetype(qMin(count, m_limit - m_text.size() + 1)), ' '));
    }
    // A word separator: nothing at the start of a line or after a blank.
    void addBlank()
    {
        if (!atWordStart())
            put(" ");
    }
    void endLine()
    {
        if (full())
            return;
        while (m_text.endsWith(' '))
            m_text.chop(1);
        if (!m_text.isEmpty() && !m_text.endsWith('\n'))
            put("\n");
    }
    QByteArray take()
    {
        while (m_text.endsWith(' ') || m_text.endsWith('\n'))
            m_text.chop(1);
        return std::move(m_text);
    }

private:
    bool atWordStart() const
    {
        return m_text.isEmpty() || m_text.endsWith(' ') || m_text.endsWith('\n');
    }
    void put(const QByteArray &utf8)
    {
        if (full() || utf8.isEmpty())
            return;
        if (utf8.size() <= m_limit - m_text.size()) {
            m_text += utf8;
            return;
        }
        QByteArray cut = utf8;
        cutUtf8(cut, m_limit - m_text.size());
        m_text += cut;
        m_full = true;
    }

    QByteArray m_text;
    qint64 m_limit;
    bool m_full = false;
    QString m_highSurrogate;
};

// An XML entry parsed as it is unpacked, so that a full text stops the
// unpacking as well. Entity declarations are refused: none of these formats
// needs them, and a few kilobytes of them expand to gigabytes of text.
class XmlEntry
{
public:
    XmlEntry(ZipArchive &archive, const QByteArray &name)
        : m_archive(archive)
        , m_name(name)
        , m_stream(archive, name)
    { }

    // The next token; false at the end of the document or at a fault.
    bool readNext()
    {
        while (!m_done) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::DTD && !m_xml.entityDeclarations().isEmpty()) {
                stop(QStringLiteral("%1 declares entities").arg(QString::fromUtf8(m_name)));
            } else if (token == QXmlStreamReader::EndDocument) {
                m_complete = true;
                m_done = true;
            } else if (token != QXmlStreamReader::Invalid) {
                return true;
            } else if (m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
                stop(QStringLiteral("%1 is not well-formed XML: %2 (line %3)")
                         .arg(QString::fromUtf8(m_name), m_xml.errorString())
                         .arg(m_xml.lineNumber()));
            } else if (const QByteArray chunk = m_stream.read(); !chunk.isEmpty()) {
                m_xml.addData(chunk);
            } else if (!m_stream.problem().isEmpty()) {
                stop(m_stream.problem());
            } else if (!m_archive.bombed()) {
                stop(QStringLiteral("%1 ends inside its XML").arg(QString::fromUtf8(m_name)));
            } else {
                m_done = true;
            }
        }
        return false;
    }
    const QXmlStreamReader &xml() const { return m_xml; }
    // Read to the end of its document.
    bool complete() const { return m_complete; }
    // Why the entry was not read to its end; empty when it was, when the
    // reader left it early or when the archive's budget stopped it.
    QString problem() const { return m_problem; }

private:
    void stop(const QString &problem)
    {
        m_problem = problem;
        m_done = true;
    }

    ZipArchive &m_archive;
    QByteArray m_name;
    ZipEntryStream m_stream;
    QXmlStreamReader m_xml;
    bool m_done = false;
    bool m_complete = false;
    QString m_problem;
};

// Counts the depth inside an element whose content is left out.
class SkippedElement
{
public:
    // At a start element: true when it is left out, itself or by an ancestor.
    bool enter(bool skipThis)
    {
        if (m_depth > 0 || skipThis)
            ++m_depth;
        return m_depth > 0;
    }
    // At an end element: true when it closes or sits inside a left-out element.
    bool leave()
    {
        if (m_depth == 0)
            return false;
        --m_depth;
        return true;
    }
    bool inside() const { return m_depth > 0; }

private:
    int m_depth = 0;
};

enum class Field { None, Title, Keyword, Subject, Description };

// The document properties, gathered from the elements that hold them; the
// first title, subject and description count, every keyword does.
class PropertyFields
{
public:
    // At each start element, with the property it holds (None for most).
    void start(Field field)
    {
        if (m_current != Field::None)
            ++m_nested;
        else if (field != Field::None)
            m_current = field;
    }
    void end()
    {
        if (m_current == Field::None)
            return;
        if (m_nested > 0) {
            --m_nested;
            return;
        }
        store(m_value.simplified());
        m_value.clear();
        m_current = Field::None;
    }
    void characters(QStringView text)
    {
        if (m_current != Field::None && m_value.size() < kMaxPropertyBytes)
            m_value += text;
    }
    void storeInto(OpenDocumentText &out) const
    {
        out.title = m_title.toUtf8();
        out.keywords = m_keywords.join(QStringLiteral(", ")).toUtf8();
        out.description = (m_subject.isEmpty() ? m_description : m_subject).toUtf8();
        for (QByteArray *field : { &out.title, &out.keywords, &out.description })
            cutUtf8(*field, kMaxPropertyBytes);
    }

private:
    void store(const QString &value)
    {
        if (value.isEmpty())
            return;
        if (m_current == Field::Keyword) {
            if (m_keywords.size() < kMaxPropertyBytes)
                m_keywords.append(value);
            return;
        }
        QString &field = m_current == Field::Title ? m_title
            : m_current == Field::Subject          ? m_subject
                                                   : m_description;
        if (field.isEmpty())
            field = value;
    }

    Field m_current = Field::None;
    int m_nested = 0;
    QString m_value;
    QString m_title;
    QStringList m_keywords;
    QString m_subject;
    QString m_description;
};

// One document being read.
struct Reading
{
    Reading(ZipArchive &archive, qint64 textLimit)
        : zip(archive)
        , text(textLimit)
    { }

    bool goOn() const { return !text.full() && !zip.bombed(); }
    // Notes how an entry that carries text went; textBefore is the text's
    // size before the entry.
    void finish(const XmlEntry &entry, qsizetype textBefore)
    {
        if (entry.complete() || text.full() || text.size() > textBefore)
            contentRead = true;
        note(entry.problem());
    }
    void note(const QString &problem)
    {
        if (firstProblem.isEmpty())
            firstProblem = problem;
    }

    ZipArchive &zip;
    TextSink text;
    PropertyFields properties;
    bool contentRead = false; // some text entry was read to its end or gave text
    QString firstProblem;
};

void readProperties(Reading &r, const QByteArray &name, Field (*fieldOf)(const QXmlStreamReader &))
{
    XmlEntry entry(r.zip, name);
    while (entry.readNext()) {
        const QXmlStreamReader &xml = entry.xml();
        if (xml.isStartElement())
            r.properties.start(fieldOf(xml));
        else if (xml.isEndElement())
            r.properties.end();
        else if (xml.isCharacters())
            r.properties.characters(xml.text());
    }
}

Field dublinCoreField(const QXmlStreamReader &xml, Field subject)
{
    if (xml.namespaceUri() != kDcNamespace)
        return Field::None;
    if (xml.name() == u"title")
        return Field::Title;
    if (xml.name() == u"subject")
        return subject;
    if (xml.name() == u"description")
        return Field::Description;
    return Field::None;
}

Field coreField(const QXmlStreamReader &xml)
{
    return xml.name() == u"keywords" ? Field::Keyword : dublinCoreField(xml, Field::Subject);
}

Field odfMetaField(const QXmlStreamReader &xml)
{
    if (xml.namespaceUri() == kMetaNamespace && xml.name() == u"keyword")
        return Field::Keyword;
    return dublinCoreField(xml, Field::Subject);
}

// An EPUB's subjects are its keywords.
Field packageField(const QXmlStreamReader &xml)
{
    return dublinCoreField(xml, Field::Keyword);
}

// Entries named prefix, a number and suffix, in the order of the numbers
// (sheet10 after sheet9).
QByteArrayList numberedEntries(const ZipArchive &zip, QByteArrayView prefix, QByteArrayView suffix)
{
    struct Numbered
    {
        QByteArray digits; // without leading zeros
        QByteArray name;
    };
    std::vector<Numbered> found;
    for (const QByteArray &name : zip.entryNames()) {
        if (name.size() <= prefix.size() + suffix.size() || !name.startsWith(prefix)
            || !name.endsWith(suffix))
            continue;
        QByteArray digits = name.sliced(prefix.size(), name.size() - prefix.size() - suffix.size());
        if (!std::all_of(
                digits.cbegin(), digits.cend(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        while (digits.startsWith('0'))
            digits.remove(0, 1);
        found.push_back({ digits, name });
    }
    // Compared as digit strings, so no number is too long to sort.
    std::sort(found.begin(), found.end(), [](const Numbered &a, const Numbered &b) {
        if (a.digits.size() != b.digits.size())
            return a.digits.size() < b.digits.size();
        return a.digits != b.digits ? a.digits < b.digits : a.name < b.name;
    });
    QByteArrayList names;
    for (const Numbered &n : found) {
        if (names.isEmpty() || names.back() != n.name)
            names.append(n.name);
    }
    return names;
}

// The text of a Word document or a slide: runs of text, each paragraph on a line.
void readOfficeText(Reading &r, const QByteArray &name)
{
    XmlEntry entry(r.zip, name);
    const qsizetype before = r.text.size();
    int inText = 0;
    int inRun = 0;
    // Text boxes come twice, the second time in an older drawing markup for
    // programs that do not know the first.
    SkippedElement fallback;
    while (r.goOn() && entry.readNext()) {
        const QXmlStreamReader &xml = entry.xml();
        const QStringView tag = xml.name();
        if (xml.isStartElement()) {
            if (fallback.enter(tag == u"Fallback"))
                continue;
            if (tag == u"t")
                ++inText;
            else if (tag == u"r")
                ++inRun;
            else if (tag == u"tab" && inRun > 0) // a tab outside a run is a tab stop
                r.text.addBlank();
            else if (tag == u"br" || tag == u"cr")
                r.text.endLine();
        } else if (xml.isEndElement()) {
            if (fallback.leave())
                continue;
            if (tag == u"t")
                inText = qMax(0, inText - 1);
            else if (tag == u"r")
                inRun = qMax(0, inRun - 1);
            else if (tag == u"p")
                r.text.endLine();
        } else if (xml.isCharacters() && inText > 0 && !fallback.inside()) {
            r.text.addText(xml.text(), false);
        }
    }
    r.text.endLine();
    r.finish(entry, before);
}

QString readDocx(Reading &r)
{
    const QByteArray main = "word/document.xml";
    if (!r.zip.contains(main))
        return QStringLiteral("there is no word/document.xml in the archive");
    readProperties(r, "docProps/core.xml", coreField);
    readOfficeText(r, main);
    return QString();
}

QString readPptx(Reading &r)
{
    if (!r.zip.contains("ppt/presentation.xml"))
        return QStringLiteral("there is no ppt/presentation.xml in the archive");
    readProperties(r, "docProps/core.xml", coreField);
    for (const QByteArray &slide : numberedEntries(r.zip, "ppt/slides/slide", ".xml")) {
        if (!r.goOn())
            break;
        readOfficeText(r, slide);
    }
    return QString();
}

// The shared strings of a workbook: each one the text of its runs, without
// the phonetic readings that may follow them.
QStringList readSharedStrings(Reading &r)
{
    QStringList strings;
    const QByteArray name = "xl/sharedStrings.xml";
    if (!r.zip.contains(name)) // a workbook of numbers has none
        return strings;
    XmlEntry entry(r.zip, name);
    QString current;
    int inText = 0;
    SkippedElement phonetic;
    while (entry.readNext()) {
        const QXmlStreamReader &xml = entry.xml();
        const QStringView tag = xml.name();
        if (xml.isStartElement()) {
            if (phonetic.enter(tag == u"rPh"))
                continue;
            if (tag == u"si")
                current.clear();
            else if (tag == u"t")
                ++inText;
        } else if (xml.isEndElement()) {
            if (phonetic.leave())
                continue;
            if (tag == u"t")
                inText = qMax(0, inText - 1);
            else if (tag == u"si")
                strings.append(current);
        } else if (xml.isCharacters() && inText > 0 && !phonetic.inside()) {
            current += xml.text();
        }
    }
    r.note(entry.problem());
    return strings;
}

void readSheet(Reading &r, const QByteArray &name, const QStringList &shared)
{
    XmlEntry entry(r.zip, name);
    const qsizetype before = r.text.size();
    QString type;
    QString value;
    QString inlineText;
    bool inValue = false;
    bool inInline = false;
    int inText = 0;
    SkippedElement phonetic;
    while (r.goOn() && entry.readNext()) {
        const QXmlStreamReader &xml = entry.xml();
        const QStringView tag = xml.name();
        if (xml.isStartElement()) {
            if (phonetic.enter(tag == u"rPh"))
                continue;
            if (tag == u"c") {
                type = xml.attributes().value(QLatin1String("t")).toString();
                value.clear();
                inlineText.clear();
            } else if (tag == u"v") {
                inValue = true;
            } else if (tag == u"is") {
                inInline = true;
            } else if (tag == u"t" && inInline) {
                ++inText;
            }
        } else if (xml.isEndElement()) {
            if (phonetic.leave())
                continue;
            if (tag == u"v") {
                inValue = false;
            } else if (tag == u"is") {
                inInline = false;
            } else if (tag == u"t") {
                inText = qMax(0, inText - 1);
            } else if (tag == u"c") {
                if (type == u"s") {
                    bool ok = false;
                    const qlonglong index = value.trimmed().toLongLong(&ok);
                    if (ok && index >= 0 && index < shared.size())
                        r.text.addText(shared.at(qsizetype(index)), false);
                } else if (type == u"inlineStr") {
                    r.text.addText(inlineText, false);
                } else if (type != u"e") { // an error value (#N/A) is no text
                    r.text.addText(value, false);
                }
                r.text.addBlank();
            } else if (tag == u"row") {
                r.text.endLine();
            }
        } else if (xml.isCharacters() && !phonetic.inside()) {
            if (inValue)
                value += xml.text();
            else if (inText > 0)
                inlineText += xml.text();
        }
    }
    r.text.endLine();
    r.finish(entry, before);
}

QString readXlsx(Reading &r)
{
    if (!r.zip.contains("xl/workbook.xml"))
        return QStringLiteral("there is no xl/workbook.xml in the archive");
    readProperties(r, "docProps/core.xml", coreField);
    const QStringList shared = readSharedStrings(r);
    for (const QByteArray &sheet : numberedEntries(r.zip, "xl/worksheets/sheet", ".xml")) {
        if (!r.goOn())
            break;
        readSheet(r, sheet, shared);
    }
    return QString();
}

// The mimetype entry, when there is one, must name the kind the extension
// promises.
QString checkMimeType(ZipArchive &zip, QByteArrayView expected, bool variants)
{
    if (!zip.contains("mimetype"))
        return QString();
    const QByteArray type = zip.readSmall("mimetype", 200).trimmed();
    // A template or master document (text-template, text-master) holds the
    // same content as the document kind it belongs to.
    if (type == expected || (variants && type.startsWith(expected.toByteArray() + '-')))
        return QString();
    return QStringLiteral("its mimetype is \"%1\", not %2")
        .arg(QString::fromUtf8(type), QString::fromLatin1(expected));
}

// The text of an ODF document: paragraphs and headings on lines of their own,
// the cells of a table row on one line.
void readOdfContent(Reading &r)
{
    XmlEntry entry(r.zip, "content.xml");
    const qsizetype before = r.text.size();
    bool inBody = false;
    int inCell = 0;
    // Deleted text kept for change tracking and comments are not the
    // document's text.
    SkippedElement edits;
    while (r.goOn() && entry.readNext()) {
        const QXmlStreamReader &xml = entry.xml();
        const QStringView space = xml.namespaceUri();
        const QStringView tag = xml.name();
        if (xml.isStartElement()) {
            if (space == kOfficeNamespace && tag == u"body")
                inBody = true;
            if (!inBody
                || edits.enter((space == kTextNamespace && tag == u"tracked-changes")
                    || (space == kOfficeNamespace && tag == u"annotation")))
                continue;
            if (space == kTextNamespace) {
                if (tag == u"s") {
                    bool ok = false;
                    const qlonglong count
                        = xml.attributes()
                              .value(kTextNamespace.toString(), QStringLiteral("c"))
                              .toLongLong(&ok);
                    r.text.addSpaces(ok && count > 0 ? count : 1);
                } else if (tag == u"tab") {
                    r.text.addSpaces(1);
                } else if (tag == u"line-break") {
                    r.text.endLine();
                }
            } else if (space == kTableNamespace
                && (tag == u"table-cell" || tag == u"covered-table-cell")) {
                ++inCell;
            }
        } else if (xml.isEndElement()) {
            if (space == kOfficeNamespace && tag == u"body")
                inBody = false;
            if (!inBody || edits.leave())
                continue;
            if (space == kTextNamespace && (tag == u"p" || tag == u"h")) {
                if (inCell > 0)
                    r.text.addBlank();
                else
                    r.text.endLine();
            } else if (space == kTableNamespace
                && (tag == u"table-cell" || tag == u"covered-table-cell")) {
                inCell = qMax(0, inCell - 1);
                r.text.addBlank();
            } else if (space == kTableNamespace && tag == u"table-row") {
                r.text.endLine();
            }
        } else if (xml.isCharacters() && inBody && !edits.inside()) {
            r.text.addText(xml.text(), true);
        }
    }
    r.text.endLine();
    r.finish(entry, before);
}

QString readOdf(Reading &r, QByteArrayView mimeType)
{
    if (QString why = checkMimeType(r.zip, mimeType, true); !why.isEmpty())
        return why;
    if (!r.zip.contains("content.xml"))
        return QStringLiteral("there is no content.xml in the archive");
    readProperties(r, "meta.xml", odfMetaField);
    readOdfContent(r);
    return QString();
}

// The entry an href names from the folder of the document it stands in
// (empty or ending in "/"): without its fragment, percent-decoded, "." and
// ".." resolved. Empty when it would leave the archive.
QByteArray resolveHref(QByteArrayView folder, QByteArrayView href)
{
    const qsizetype hash = href.indexOf('#');
    const QByteArray path
        = QByteArray::fromPercentEncoding((hash < 0 ? href : href.first(hash)).toByteArray());
    if (path.isEmpty() || path.startsWith('/'))
        return QByteArray();
    QByteArrayList segments = folder.toByteArray().split('/');
    segments.removeAll(QByteArray());
    for (const QByteArray &segment : path.split('/')) {
        if (segment.isEmpty() || segment == ".")
            continue;
        if (segment == "..") {
            if (segments.isEmpty())
                return QByteArray();
            segments.removeLast();
            continue;
        }
        segments.append(segment);
    }
    const QByteArray name = segments.join('/');
    return isSafeEntryName(name) ? name : QByteArray();
}

// The package document that META-INF/container.xml names.
QByteArray packagePath(Reading &r)
{
    XmlEntry entry(r.zip, "META-INF/container.xml");
    while (entry.readNext()) {
        const QXmlStreamReader &xml = entry.xml();
        if (!xml.isStartElement() || xml.name() != u"rootfile")
            continue;
        const QStringView mediaType = xml.attributes().value(QLatin1String("media-type"));
        if (mediaType.isEmpty() || mediaType == u"application/oebps-package+xml")
            return resolveHref({}, xml.attributes().value(QLatin1String("full-path")).toUtf8());
    }
    r.note(entry.problem());
    return QByteArray();
}

// The XHTML entries of the spine in reading order, and the properties on the way.
QByteArrayList readPackage(Reading &r, const QByteArray &name)
{
    struct Item
    {
        QByteArray href;
        QString mediaType;
    };
    QHash<QString, Item> manifest;
    QStringList spine;
    XmlEntry entry(r.zip, name);
    bool inMetadata = false;
    while (entry.readNext()) {
        const QXmlStreamReader &xml = entry.xml();
        const QStringView tag = xml.name();
        if (xml.isStartElement()) {
            if (tag == u"metadata")
                inMetadata = true;
            else if (inMetadata)
                r.properties.start(packageField(xml));
            else if (tag == u"item")
                manifest.insert(xml.attributes().value(QLatin1String("id")).toString(),
                    { xml.attributes().value(QLatin1String("href")).toUtf8(),
                        xml.attributes().value(QLatin1String("media-type")).toString() });
            else if (tag == u"itemref")
                spine.append(xml.attributes().value(QLatin1String("idref")).toString());
        } else if (xml.isEndElement()) {
            if (tag == u"metadata")
                inMetadata = false;
            else if (inMetadata)
                r.properties.end();
        } else if (xml.isCharacters() && inMetadata) {
            r.properties.characters(xml.text());
        }
    }
    r.note(entry.problem());

    const QByteArray folder = name.left(name.lastIndexOf('/') + 1);
    QByteArrayList parts;
    QSet<QByteArray> seen;
    for (const QString &id : std::as_const(spine)) {
        const auto item = manifest.constFind(id);
        if (item == manifest.cend()
            || (item->mediaType != u"application/xhtml+xml" && item->mediaType != u"text/html"))
            continue;
        const QByteArray part = resolveHref(folder, item->href);
        if (!part.isEmpty() && !seen.contains(part)) {
            seen.insert(part);
            parts.append(part);
        }
    }
    return parts;
}

bool isHtmlBlock(QStringView tag)
{
    static const QSet<QString> blocks = { QStringLiteral("p"), QStringLiteral("div"),
        QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"), QStringLiteral("h4"),
        QStringLiteral("h5"), QStringLiteral("h6"), QStringLiteral("li"), QStringLiteral("br"),
        QStringLiteral("tr"), QStringLiteral("ul"), QStringLiteral("ol"), QStringLiteral("dl"),
        QStringLiteral("dt"), QStringLiteral("dd"), QStringLiteral("table"),
        QStringLiteral("blockquote"), QStringLiteral("pre"), QStringLiteral("hr"),
        QStringLiteral("section"), QStringLiteral("article"), QStringLiteral("aside"),
        QStringLiteral("header"), QStringLiteral("footer"), QStringLiteral("nav"),
        QStringLiteral("figure"), QStringLiteral("figcaption"), QStringLiteral("caption"),
        QStringLiteral("address"), QStringLiteral("body") };
    return blocks.contains(tag.toString());
}

// The text of one XHTML chapter: blocks on lines of their own, table cells
// apart; the head, scripts and styles are not text.
void readXhtml(Reading &r, const QByteArray &name)
{
    XmlEntry entry(r.zip, name);
    const qsizetype before = r.text.size();
    SkippedElement hidden;
    while (r.goOn() && entry.readNext()) {
        const QXmlStreamReader &xml = entry.xml();
        const QStringView tag = xml.name();
        if (xml.isStartElement()) {
            if (hidden.enter(tag == u"head" || tag == u"script" || tag == u"style"))
                continue;
            if (tag == u"td" || tag == u"th")
                r.text.addBlank();
            else if (isHtmlBlock(tag))
                r.text.endLine();
        } else if (xml.isEndElement()) {
            if (hidden.leave())
                continue;
            if (tag == u"td" || tag == u"th")
                r.text.addBlank();
            else if (isHtmlBlock(tag))
                r.text.endLine();
        } else if (hidden.inside()) {
            continue;
        } else if (xml.isCharacters()) {
            r.text.addText(xml.text(), true);
        } else if (xml.isEntityReference()) {
            // An entity of the external XHTML DTD, which is never read: a
            // no-break space separates words, any other stays as written, as
            // it does in the site's HTML pages.
            if (xml.name() == u"nbsp")
                r.text.addBlank();
            else
                r.text.addText(QStringLiteral("&%1;").arg(xml.name()), true);
        }
    }
    r.text.endLine();
    r.finish(entry, before);
}

QString readEpub(Reading &r)
{
    if (QString why = checkMimeType(r.zip, "application/epub+zip", false); !why.isEmpty())
        return why;
    if (!r.zip.contains("META-INF/container.xml"))
        return QStringLiteral("there is no META-INF/container.xml in the archive");
    const QByteArray package = packagePath(r);
    if (package.isEmpty() || !r.zip.contains(package))
        return QStringLiteral("META-INF/container.xml names no package document in the archive");
    for (const QByteArray &part : readPackage(r, package)) {
        if (!r.goOn())
            break;
        readXhtml(r, part);
    }
    return QString();
}

enum class Format { Docx, Xlsx, Pptx, Odt, Ods, Odp, Epub, Unknown };

Format formatOf(QStringView extension)
{
    const QString lower = extension.toString().toLower();
    static const QHash<QString, Format> formats = { { QStringLiteral("docx"), Format::Docx },
        { QStringLiteral("xlsx"), Format::Xlsx }, { QStringLiteral("pptx"), Format::Pptx },
        { QStringLiteral("odt"), Format::Odt }, { QStringLiteral("ods"), Format::Ods },
        { QStringLiteral("odp"), Format::Odp }, { QStringLiteral("epub"), Format::Epub } };
    return formats.value(lower, Format::Unknown);
}

} // namespace

bool isOpenDocumentExtension(QStringView extension)
{
    return formatOf(extension) != Format::Unknown;
}

namespace {

OpenDocumentResult readArchive(
    const std::function<OpenDocumentResult(ZipArchive &, QString *)> &open, QStringView extension,
    qint64 textLimit, OpenDocumentText &out, QString *error, const OpenDocumentLimits &limits)
{
    out = OpenDocumentText();
    auto fail = [&](OpenDocumentResult result, const QString &why) {
        out = OpenDocumentText();
        if (error)
            *error = why;
        return result;
    };
    const Format format = formatOf(extension);
    if (format == Format::Unknown) {
        return fail(OpenDocumentResult::NotThatKind,
            QStringLiteral("\"%1\" is not an open document extension").arg(extension));
    }
    ZipArchive zip(limits);
    QString why;
    const OpenDocumentResult opened = open(zip, &why);
    if (opened != OpenDocumentResult::Ok)
        return fail(opened, why);

    Reading r(zip, textLimit);
    switch (format) {
    case Format::Docx:
        why = readDocx(r);
        break;
    case Format::Xlsx:
        why = readXlsx(r);
        break;
    case Format::Pptx:
        why = readPptx(r);
        break;
    case Format::Odt:
        why = readOdf(r, "application/vnd.oasis.opendocument.text");
        break;
    case Format::Ods:
        why = readOdf(r, "application/vnd.oasis.opendocument.spreadsheet");
        break;
    case Format::Odp:
        why = readOdf(r, "application/vnd.oasis.opendocument.presentation");
        break;
    case Format::Epub:
        why = readEpub(r);
        break;
    case Format::Unknown:
        break;
    }
    if (zip.bombed())
        return fail(OpenDocumentResult::Bomb, zip.bombReason());
    if (why.isEmpty() && !r.contentRead)
        why = r.firstProblem;
    if (!why.isEmpty())
        return fail(OpenDocumentResult::NotThatKind, why);
    out.text = r.text.take();
    r.properties.storeInto(out);
    if (error)
        error->clear();
    return OpenDocumentResult::Ok;
}

} // namespace

OpenDocumentResult readOpenDocument(const QString &path, QStringView extension, qint64 textLimit,
    OpenDocumentText &out, QString *error, const OpenDocumentLimits &limits)
{
    return readArchive([&](ZipArchive &zip, QString *why) { return zip.open(path, why); },
        extension, textLimit, out, error, limits);
}

OpenDocumentResult readOpenDocument(int fd, QStringView extension, qint64 textLimit,
    OpenDocumentText &out, QString *error, const OpenDocumentLimits &limits)
{
    return readArchive([&](ZipArchive &zip, QString *why) { return zip.open(fd, why); }, extension,
        textLimit, out, error, limits);
}

} // namespace vexora
