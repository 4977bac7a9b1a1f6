/*
 * Tests readOpenDocument, which pulls plain text and the title, keywords and description from
 * ZIP-based office and book formats. Each test writes an archive with libzip into a temporary
 * folder and reads it back through readEntries or readDocument. It then compares the result code,
 * the text and the properties. The helpers build the least XML each format needs, and Entries keep
 * their order, so an archive holds its entries in the order written. The cases cover the seven
 * formats, entry order, cell and run kinds, EPUB spine paths, refusals of the wrong kind, size and
 * entry-count bombs, the text limit, entity expansion and broken XML.
 */
#include "indexing/OpenDocument.h"
#include "support/TempHome.h"

#include <QFile>

#include <gtest/gtest.h>
#include <zip.h>

#include <ostream>
#include <utility>
#include <vector>

namespace vexora {
// Lets gtest print a result by name. The name is picked by the enumerator's integer value, so the
// array must follow the enumerators' order.
inline std::ostream &operator<<(std::ostream &out, OpenDocumentResult result)
{
    const char *names[] = { "Ok", "NotThatKind", "Bomb", "Unreadable" };
    return out << names[int(result)];
}
} // namespace vexora

using namespace vexora;

namespace {

// The text limit used unless a case passes its own. TextLimitCutsOnAWholeCharacter shows it counts
// UTF-8 bytes.
constexpr qint64 kTextLimit = 400000;

using Entries = std::vector<std::pair<QByteArray, QByteArray>>;

// Writes a ZIP archive of the entries, in their order, into the folder.
QString writeZip(const test::TempDir &dir, const QString &name, const Entries &entries)
{
    const QString path = dir.file(name);
    int code = 0;
    // ZIP_TRUNCATE replaces any archive already at the path. On failure the path is still
    // returned, so the test goes on and its own checks fail as well.
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip) {
        ADD_FAILURE() << "cannot create " << path.toStdString() << ": libzip error " << code;
        return path;
    }
    for (const auto &[entryName, bytes] : entries) {
        // The last argument 0 keeps libzip from freeing the buffer. libzip reads the data only
        // when zip_close writes the archive, so the entries must outlive this function, which
        // holds because the caller owns them.
        zip_source_t *source
            = zip_source_buffer(zip, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (!source || zip_file_add(zip, entryName.constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            ADD_FAILURE() << "cannot add " << entryName.toStdString() << ": " << zip_strerror(zip);
            // A source whose add failed still belongs to the caller and is freed here.
            zip_source_free(source);
        }
    }
    if (zip_close(zip) != 0) {
        ADD_FAILURE() << "cannot write " << path.toStdString() << ": " << zip_strerror(zip);
        // A failed zip_close leaves the handle open, so it is discarded to release it.
        zip_discard(zip);
    }
    return path;
}

// Makes an entry of a written archive declare another unpacked size, in its
// local header and in the central directory, as a hostile file may.
void declareSize(const QString &path, const QByteArray &name, quint32 size)
{
    QByteArray bytes = test::readFile(path);
    // Reads a little-endian 16-bit field, and put32 writes a little-endian 32-bit value, as ZIP
    // stores both.
    auto field16 = [&](qsizetype at) { return uchar(bytes[at]) | uchar(bytes[at + 1]) << 8; };
    auto put32 = [&](qsizetype at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char(value >> (8 * i));
    };
    int patched = 0;
    // Every byte offset is tried as a record start. In a ZIP local file header the unpacked size
    // is at offset 22, the name length at 26 and the name at 30. In a central directory record
    // they are at 24, 28 and 46, and the bound keeps that longest fixed offset inside the file.
    for (qsizetype at = 0; at + 46 < bytes.size(); ++at) {
        if (bytes.sliced(at, 4) == QByteArrayView("PK\3\4")
            && bytes.sliced(at + 30, field16(at + 26)) == name) {
            put32(at + 22, size);
            ++patched;
        } else if (bytes.sliced(at, 4) == QByteArrayView("PK\1\2")
            && bytes.sliced(at + 46, field16(at + 28)) == name) {
            put32(at + 24, size);
            ++patched;
        }
    }
    // Exactly one local header and one central record must match. Any other count means the name
    // was missing or repeated, and the file is then left unwritten.
    ASSERT_EQ(patched, 2) << name.toStdString();
    test::writeFile(path, bytes);
}

// The outcome of one read: the result code, the extracted document and any error message.
struct Read
{
    OpenDocumentResult result = OpenDocumentResult::Unreadable;
    OpenDocumentText doc;
    QString error;
};

Read readDocument(const QString &path, QStringView extension, qint64 textLimit = kTextLimit,
    const OpenDocumentLimits &limits = {})
{
    Read r;
    r.result = readOpenDocument(path, extension, textLimit, r.doc, &r.error, limits);
    return r;
}

// Writes the entries as a document with the extension and reads it.
Read readEntries(const Entries &entries, QStringView extension, qint64 textLimit = kTextLimit,
    const OpenDocumentLimits &limits = {})
{
    // The temporary folder is removed when this returns, after the read has finished. The returned
    // Read holds values, not the file.
    const test::TempDir dir;
    return readDocument(writeZip(dir, QStringLiteral("doc.") + extension.toString(), entries),
        extension, textLimit, limits);
}

QByteArray coreXml(const QByteArray &fields)
{
    return "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/"
           "core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
        + fields + "</cp:coreProperties>";
}

// A one-entry Word document. The markup-compatibility namespace is declared for the text-box case
// in WordText.
Entries docx(const QByteArray &body)
{
    return { { "word/document.xml",
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
        "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"><w:body>"
            + body + "</w:body></w:document>" } };
}

QByteArray slideXml(const QByteArray &paragraphs)
{
    return "<p:sld xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
           "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><p:cSld>"
           "<p:spTree><p:sp><p:txBody>"
        + paragraphs + "</p:txBody></p:sp></p:spTree></p:cSld></p:sld>";
}

QByteArray slideText(const QByteArray &text)
{
    return slideXml("<a:p><a:r><a:t>" + text + "</a:t></a:r></a:p>");
}

// A presentation of the slides, as slide1.xml, slide2.xml and so on.
Entries pptx(const QByteArrayList &slides)
{
    // Slides are named from 1 in list order, so pptx({x, y}) gives slide1.xml and slide2.xml after
    // presentation.xml.
    Entries entries { { "ppt/presentation.xml", "<p:presentation/>" } };
    for (qsizetype i = 0; i < slides.size(); ++i)
        entries.push_back({ "ppt/slides/slide" + QByteArray::number(i + 1) + ".xml", slides[i] });
    return entries;
}

QByteArray sheetXml(const QByteArray &rows)
{
    return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<sheetData>"
        + rows + "</sheetData></worksheet>";
}

QByteArray inlineRow(const QByteArray &text)
{
    return "<row><c t=\"inlineStr\"><is><t>" + text + "</t></is></c></row>";
}

constexpr char kOdfNamespaces[]
    = "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
      "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"";

QByteArray odfContent(const QByteArray &body)
{
    return QByteArray("<office:document-content ") + kOdfNamespaces + "><office:body>" + body
        + "</office:body></office:document-content>";
}

QByteArray odfMeta(const QByteArray &fields)
{
    return QByteArray("<office:document-meta ") + kOdfNamespaces + "><office:meta>" + fields
        + "</office:meta></office:document-meta>";
}

// mimetype comes first and names an ODF text document. RefusesWhatIsNotThatKind shows the reader
// checks it against the extension.
Entries odt(const QByteArray &text)
{
    return { { "mimetype", "application/vnd.oasis.opendocument.text" },
        { "content.xml", odfContent("<office:text>" + text + "</office:text>") } };
}

// The head title never shows up in the expected EPUB text, so only the body is read.
QByteArray xhtml(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><html "
           "xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Head title</title></head><body>"
        + body + "</body></html>";
}

// An EPUB whose package document is opf (its path in the archive) with the
// metadata, manifest and spine given, and the other entries.
Entries epub(const QByteArray &opf, const QByteArray &package, const Entries &others)
{
    // container.xml points at opf, and the package document is written at that same path.
    Entries entries { { "mimetype", "application/epub+zip" },
        { "META-INF/container.xml",
            "<container version=\"1.0\" "
            "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
            "<rootfile full-path=\""
                + opf
                + "\" media-type=\"application/oebps-package+xml\"/></rootfiles></container>" },
        { opf,
            "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" "
            "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                + package + "</package>" } };
    entries.insert(entries.end(), others.begin(), others.end());
    return entries;
}

// Takes the left side by value so a helper's result can be extended in one expression, as in
// docx(...) + Entries { core.xml }.
Entries operator+(Entries entries, const Entries &more)
{
    entries.insert(entries.end(), more.begin(), more.end());
    return entries;
}

TEST(OpenDocument, ReadsEachFormatInOrderWithItsProperties)
{
    // This core.xml has both a subject and a description, and for docx and pptx the expected
    // description is the subject. The xlsx case has a description alone and gets that description.
    const QByteArray core = coreXml("<dc:title>The title</dc:title><cp:keywords>one, two"
                                    "</cp:keywords><dc:subject>The subject</dc:subject>"
                                    "<dc:description>The description</dc:description>");
    // Cells of a row join with a blank and rows with a line break, giving "Name Price\nTea 3.5"
    // for ods just as for xlsx.
    const QByteArray table = "<table:table><table:table-row><table:table-cell><text:p>Name"
                             "</text:p></table:table-cell><table:table-cell><text:p>Price"
                             "</text:p></table:table-cell></table:table-row><table:table-row>"
                             "<table:table-cell><text:p>Tea</text:p></table:table-cell>"
                             "<table:table-cell><text:p>3.5</text:p></table:table-cell>"
                             "</table:table-row></table:table>";
    struct Case
    {
        const char *extension;
        Entries entries;
        const char *text;
        const char *title;
        const char *keywords;
        const char *description;
    };
    // In xlsx, a cell with t="s" indexes the shared strings, so 0, 1 and 2 give Name, Price and
    // Tea, and B2, which has no type, keeps its number 3.5. ODT keywords join with ", " as "red,
    // green", and EPUB subjects become the keywords "Fiction, Sea". The EPUB manifest lists c2
    // before c1 but spine order wins, and the stylesheet, script and style add nothing.
    const std::vector<Case> cases {
        { "docx",
            docx("<w:p><w:r><w:t>First</w:t></w:r><w:r><w:t xml:space=\"preserve\"> line"
                 "</w:t></w:r></w:p><w:p><w:r><w:t>Second line</w:t></w:r></w:p>")
                + Entries { { "docProps/core.xml", core } },
            "First line\nSecond line", "The title", "one, two", "The subject" },
        { "xlsx",
            Entries { { "xl/workbook.xml", "<workbook/>" },
                { "xl/sharedStrings.xml",
                    "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                    "<si><t>Name</t></si><si><t>Price</t></si><si><t>Tea</t></si></sst>" },
                { "xl/worksheets/sheet1.xml",
                    sheetXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\">"
                             "<v>1</v></c></row><row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c>"
                             "<c r=\"B2\"><v>3.5</v></c></row>") },
                { "docProps/core.xml",
                    coreXml("<dc:title>Prices</dc:title><dc:description>Only a description"
                            "</dc:description>") } },
            "Name Price\nTea 3.5", "Prices", "", "Only a description" },
        { "pptx",
            pptx({ slideXml("<a:p><a:r><a:t>Slide one</a:t></a:r></a:p><a:p><a:r><a:t>Point"
                            "</a:t></a:r></a:p>"),
                slideText("Slide two") })
                + Entries { { "docProps/core.xml", core } },
            "Slide one\nPoint\nSlide two", "The title", "one, two", "The subject" },
        { "odt",
            odt("<text:h text:outline-level=\"1\">Heading</text:h><text:p>First <text:span>"
                "para</text:span></text:p><text:list><text:list-item><text:p>Item</text:p>"
                "</text:list-item></text:list>")
                + Entries { { "meta.xml",
                    odfMeta("<dc:title>Odt title</dc:title><meta:keyword>red</meta:keyword>"
                            "<meta:keyword>green</meta:keyword><dc:subject>Odt subject"
                            "</dc:subject><dc:description>Odt description</dc:description>") } },
            "Heading\nFirst para\nItem", "Odt title", "red, green", "Odt subject" },
        { "ods",
            Entries { { "mimetype", "application/vnd.oasis.opendocument.spreadsheet" },
                { "content.xml",
                    odfContent("<office:spreadsheet>" + table + "</office:spreadsheet>") },
                { "meta.xml", odfMeta("<dc:description>Ods description</dc:description>") } },
            "Name Price\nTea 3.5", "", "", "Ods description" },
        { "odp",
            Entries { { "mimetype", "application/vnd.oasis.opendocument.presentation" },
                { "content.xml",
                    odfContent("<office:presentation><draw:page><draw:frame><draw:text-box>"
                               "<text:p>Slide one</text:p><text:p>Point</text:p></draw:text-box>"
                               "</draw:frame></draw:page><draw:page><draw:frame><draw:text-box>"
                               "<text:p>Slide two</text:p></draw:text-box></draw:frame>"
                               "</draw:page></office:presentation>") } },
            "Slide one\nPoint\nSlide two", "", "", "" },
        { "epub",
            epub("OEBPS/content.opf",
                "<metadata><dc:title>Book title</dc:title><dc:subject>Fiction</dc:subject>"
                "<dc:subject>Sea</dc:subject><dc:description>A long voyage</dc:description>"
                "</metadata><manifest><item id=\"css\" href=\"style.css\" media-type=\"text/css\"/>"
                "<item id=\"c2\" href=\"text/ch2.xhtml\" media-type=\"application/xhtml+xml\"/>"
                "<item id=\"c1\" href=\"text/ch1.xhtml\" media-type=\"application/xhtml+xml\"/>"
                "</manifest><spine><itemref idref=\"c1\"/><itemref idref=\"c2\"/></spine>",
                { { "OEBPS/style.css", "p { color: red }" },
                    { "OEBPS/text/ch1.xhtml",
                        xhtml("<h1>Chapter</h1><p>Some <em>text</em></p><script>var x = 1;"
                              "</script><style>p {}</style>") },
                    { "OEBPS/text/ch2.xhtml", xhtml("<p>End</p>") } }),
            "Chapter\nSome text\nEnd", "Book title", "Fiction, Sea", "A long voyage" },
    };
    // ASSERT_EQ ends the whole test at the first format that fails to read, since its text and
    // properties could not be checked.
    for (const Case &c : cases) {
        const Read r = readEntries(c.entries, QString::fromLatin1(c.extension));
        ASSERT_EQ(r.result, OpenDocumentResult::Ok) << c.extension << ": " << r.error.toStdString();
        EXPECT_EQ(r.doc.text, c.text) << c.extension;
        EXPECT_EQ(r.doc.title, c.title) << c.extension;
        EXPECT_EQ(r.doc.keywords, c.keywords) << c.extension;
        EXPECT_EQ(r.doc.description, c.description) << c.extension;
    }
}

TEST(OpenDocument, ExtensionsAreTheSevenFormatsInAnyCase)
{
    // Matching ignores case. "odt.bak" shows the whole string must equal an extension, and ""
    // matches none.
    for (const char *extension : { "docx", "XLSX", "Pptx", "odt", "ODS", "odp", "ePub" })
        EXPECT_TRUE(isOpenDocumentExtension(QString::fromLatin1(extension))) << extension;
    for (const char *extension : { "doc", "xls", "zip", "", "odt.bak" })
        EXPECT_FALSE(isOpenDocumentExtension(QString::fromLatin1(extension))) << extension;
}

TEST(OpenDocument, SheetsAndSlidesInNumericOrder)
{
    // Written in an order that is neither numeric nor alphabetic.
    const Read book = readEntries({ { "xl/workbook.xml", "<workbook/>" },
                                      { "xl/worksheets/sheet10.xml", sheetXml(inlineRow("ten")) },
                                      { "xl/worksheets/sheet2.xml", sheetXml(inlineRow("two")) },
                                      { "xl/worksheets/sheet1.xml", sheetXml(inlineRow("one")) },
                                      { "xl/worksheets/sheet9.xml", sheetXml(inlineRow("nine")) } },
        u"xlsx");
    ASSERT_EQ(book.result, OpenDocumentResult::Ok) << book.error.toStdString();
    // sheet10 follows sheet9, so the number in the entry name is compared as a number, not as
    // text.
    EXPECT_EQ(book.doc.text, "one\ntwo\nnine\nten");

    const Read deck = readEntries({ { "ppt/presentation.xml", "<p:presentation/>" },
                                      { "ppt/slides/slide11.xml", slideText("eleven") },
                                      { "ppt/slides/slide3.xml", slideText("three") },
                                      { "ppt/slides/slide1.xml", slideText("one") } },
        u"pptx");
    ASSERT_EQ(deck.result, OpenDocumentResult::Ok) << deck.error.toStdString();
    // Likewise slide11 follows slide3 rather than slide1.
    EXPECT_EQ(deck.doc.text, "one\nthree\neleven");
}

TEST(OpenDocument, CellsOfEachKind)
{
    const QByteArray shared
        = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
          "<si><t>plain</t></si>"
          "<si><r><t>ri</t></r><r><rPr><b/></rPr><t>ch</t></r><rPh sb=\"0\" eb=\"1\"><t>READING"
          "</t></rPh></si></sst>";
    // The shared string at index 1 joins its runs into "rich" and drops the phonetic reading in
    // rPh.
    const QByteArray row = "<row><c t=\"s\"><v>1</v></c><c t=\"s\"><v>0</v></c>"
                           "<c t=\"inlineStr\"><is><t>inline</t></is></c>"
                           "<c t=\"inlineStr\"><is><r><t>in</t></r><r><t>runs</t></r></is></c>"
                           "<c t=\"str\"><f>CONCAT(\"for\",\"mula\")</f><v>formula</v></c>"
                           "<c t=\"b\"><v>1</v></c><c t=\"e\"><v>#N/A</v></c><c><v>42</v></c>"
                           "<c t=\"s\"><v>99</v></c><c/></row>";
    const Read r
        = readEntries({ { "xl/workbook.xml", "<workbook/>" }, { "xl/sharedStrings.xml", shared },
                          { "xl/worksheets/sheet1.xml", sheetXml(row) } },
            u"xlsx");
    ASSERT_EQ(r.result, OpenDocumentResult::Ok) << r.error.toStdString();
    // Traced cell by cell: index 1 gives "rich" and index 0 gives "plain", and the inline cells
    // give "inline" and "inruns". The str cell gives its cached value, not its formula, and the
    // boolean gives 1. The error #N/A, the shared index 99 with no string and the empty cell add
    // nothing, while the bare number 42 stays.
    EXPECT_EQ(r.doc.text, "rich plain inline inruns formula 1 42");
}

TEST(OpenDocument, WordText)
{
    struct Case
    {
        const char *what;
        QByteArray body;
        const char *text;
    };
    const std::vector<Case> cases {
        { "a tab in a run is a blank, a tab stop is not",
            "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr><w:r>"
            "<w:t>left</w:t><w:tab/><w:t>right</w:t></w:r></w:p>",
            "left right" },
        { "breaks end lines",
            "<w:p><w:r><w:t>one</w:t><w:br/><w:t>two</w:t><w:cr/><w:t>three</w:t></w:r></w:p>",
            "one\ntwo\nthree" },
        { "a text box counts once, not again in its fallback",
            "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><w:p><w:r>"
            "<w:t>boxed</w:t></w:r></w:p></w:drawing></mc:Choice><mc:Fallback><w:pict><w:p>"
            "<w:r><w:t>boxed</w:t></w:r></w:p></w:pict></mc:Fallback></mc:AlternateContent>"
            "</w:r></w:p><w:p><w:r><w:t>after</w:t></w:r></w:p>",
            "boxed\nafter" },
        { "deleted text and field codes are not text",
            "<w:p><w:del><w:r><w:delText>gone</w:delText></w:r></w:del><w:r><w:instrText>"
            "PAGE</w:instrText></w:r><w:r><w:t>kept</w:t></w:r></w:p>",
            "kept" },
    };
    // Each case reads its own archive, so no case's text can reach another's result.
    for (const Case &c : cases) {
        const Read r = readEntries(docx(c.body), u"docx");
        ASSERT_EQ(r.result, OpenDocumentResult::Ok) << c.what << ": " << r.error.toStdString();
        EXPECT_EQ(r.doc.text, c.text) << c.what;
    }
}

TEST(OpenDocument, OdfText)
{
    struct Case
    {
        const char *what;
        QByteArray text;
        const char *expected;
    };
    // A text:s counts its spaces, so c="3" gives three blanks and a bare one gives one, and
    // text:tab becomes a blank. Whitespace inside the markup folds to single blanks, with none
    // left at a paragraph's edges.
    const std::vector<Case> cases {
        { "counted spaces, tabs and line breaks",
            "<text:p>a<text:s text:c=\"3\"/>b<text:tab/>c<text:line-break/>d<text:s/>e</text:p>",
            "a   b c\nd e" },
        { "whitespace of the markup folds",
            "\n  <text:p>\n    folded\n    text  </text:p>\n  <text:p>next</text:p>\n",
            "folded text\nnext" },
        { "the cells of a row on one line",
            "<table:table><table:table-row><table:table-cell><text:p>a</text:p><text:p>b"
            "</text:p></table:table-cell><table:table-cell/><table:table-cell><text:p>c"
            "</text:p></table:table-cell></table:table-row><table:table-row><table:table-cell>"
            "<text:p>d</text:p></table:table-cell></table:table-row></table:table>",
            "a b c\nd" },
        { "deleted text and comments are not text",
            "<text:tracked-changes><text:changed-region><text:deletion><text:p>gone</text:p>"
            "</text:deletion></text:changed-region></text:tracked-changes><text:p>kept"
            "<office:annotation><dc:creator>Someone</dc:creator><text:p>remark</text:p>"
            "</office:annotation> here</text:p>",
            "kept here" },
    };
    for (const Case &c : cases) {
        const Read r = readEntries(odt(c.text), u"odt");
        ASSERT_EQ(r.result, OpenDocumentResult::Ok) << c.what << ": " << r.error.toStdString();
        EXPECT_EQ(r.doc.text, c.expected) << c.what;
    }
    // This archive has no mimetype entry and puts text outside office:body. The read still
    // succeeds and takes text only from inside the body.
    const Read outside = readEntries(
        { { "content.xml",
            QByteArray("<office:document-content ") + kOdfNamespaces
                + "><office:font-face-decls>Outside</office:font-face-decls><office:body>"
                  "<office:text><text:p>Inside</text:p></office:text></office:body>"
                  "</office:document-content>" } },
        u"odt");
    ASSERT_EQ(outside.result, OpenDocumentResult::Ok) << outside.error.toStdString();
    EXPECT_EQ(outside.doc.text, "Inside");
}

TEST(OpenDocument, EpubSpineOrderAndHrefsInsideTheArchive)
{
    const QByteArray package
        = "<manifest>"
          "<item id=\"a\" href=\"a%20one.xhtml#start\" media-type=\"application/xhtml+xml\"/>"
          "<item id=\"b\" href=\"text/./b.xhtml\" media-type=\"application/xhtml+xml\"/>"
          "<item id=\"top\" href=\"../top.xhtml\" media-type=\"application/xhtml+xml\"/>"
          "<item id=\"out\" href=\"../../x.xhtml\" media-type=\"application/xhtml+xml\"/>"
          "<item id=\"out2\" href=\"%2E%2E/%2E%2E/x.xhtml\" media-type=\"application/xhtml+xml\"/>"
          "<item id=\"abs\" href=\"/OEBPS/text/b.xhtml\" media-type=\"application/xhtml+xml\"/>"
          "<item id=\"img\" href=\"cover.svg\" media-type=\"image/svg+xml\"/>"
          "</manifest><spine><itemref idref=\"b\"/><itemref idref=\"out\"/><itemref idref=\"a\"/>"
          "<itemref idref=\"out2\"/><itemref idref=\"img\"/><itemref idref=\"abs\"/>"
          "<itemref idref=\"missing\"/><itemref idref=\"top\"/><itemref idref=\"b\"/></spine>";
    const Read r = readEntries(
        epub("OEBPS/content.opf", package,
            { { "OEBPS/a one.xhtml", xhtml("<p>Ay</p>") },
                { "OEBPS/text/b.xhtml", xhtml("<p>Bee</p>") }, { "top.xhtml", xhtml("<p>Top</p>") },
                { "../x.xhtml", xhtml("<p>Escaped</p>") },
                { "OEBPS/cover.svg",
                    "<svg xmlns=\"http://www.w3.org/2000/svg\"><text>Cover"
                    "</text></svg>" } }),
        u"epub");
    ASSERT_EQ(r.result, OpenDocumentResult::Ok) << r.error.toStdString();
    // Traced through the spine: b resolves against OEBPS to OEBPS/text/b.xhtml and gives "Bee".
    // out and out2, plain or percent-encoded, climb above the archive root and are skipped, even
    // though an entry named ../x.xhtml exists. a is percent-decoded and loses its fragment, giving
    // "Ay", while img is SVG and missing names no item. top climbs one level to top.xhtml, giving
    // "Top". abs and the second b could only lead to b.xhtml again, yet Bee appears once.
    EXPECT_EQ(r.doc.text, "Bee\nAy\nTop");
}

TEST(OpenDocument, RefusesWhatIsNotThatKind)
{
    const test::TempDir dir;
    // Named .docx but not a ZIP archive, so the content decides the result, not the name.
    const QString pdf = dir.write(QStringLiteral("report.docx"), "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    EXPECT_EQ(readDocument(pdf, u"docx").result, OpenDocumentResult::NotThatKind);
    // A missing file is Unreadable, which is kept apart from a file of the wrong kind.
    EXPECT_EQ(readDocument(dir.file(QStringLiteral("missing.odt")), u"odt").result,
        OpenDocumentResult::Unreadable);

    struct Case
    {
        const char *what;
        const char *extension;
        Entries entries;
        OpenDocumentResult result;
        const char *error; // a part of the message
    };
    const Entries sheet { { "mimetype", "application/vnd.oasis.opendocument.spreadsheet" },
        { "content.xml", odfContent("<office:spreadsheet/>") } };
    // Each refusal must name what it checked: the ODF mimetype, the entry the extension requires,
    // or the missing package document. An ODF text template still counts as .odt.
    const std::vector<Case> cases {
        { "a spreadsheet named .odt", "odt", sheet, OpenDocumentResult::NotThatKind, "mimetype" },
        { "a spreadsheet named .odp", "odp", sheet, OpenDocumentResult::NotThatKind, "mimetype" },
        { "a text template named .odt", "odt",
            { { "mimetype", "application/vnd.oasis.opendocument.text-template" },
                { "content.xml", odfContent("<office:text><text:p>T</text:p></office:text>") } },
            OpenDocumentResult::Ok, "" },
        { "an ODF text named .epub", "epub", odt("<text:p>T</text:p>"),
            OpenDocumentResult::NotThatKind, "mimetype" },
        { "an ODF text named .docx", "docx", odt("<text:p>T</text:p>"),
            OpenDocumentResult::NotThatKind, "word/document.xml" },
        { "a Word document named .xlsx", "xlsx", docx(""), OpenDocumentResult::NotThatKind,
            "xl/workbook.xml" },
        { "a Word document named .odt", "odt", docx(""), OpenDocumentResult::NotThatKind,
            "content.xml" },
        { "an EPUB without its package document", "epub",
            { { "mimetype", "application/epub+zip" },
                { "META-INF/container.xml",
                    "<container><rootfiles><rootfile full-path=\"OEBPS/content.opf\"/>"
                    "</rootfiles></container>" } },
            OpenDocumentResult::NotThatKind, "package document" },
    };
    for (const Case &c : cases) {
        const Read r = readEntries(c.entries, QString::fromLatin1(c.extension));
        EXPECT_EQ(r.result, c.result) << c.what << ": " << r.error.toStdString();
        // The Ok case expects the part "", which every message contains.
        EXPECT_TRUE(r.error.contains(QLatin1String(c.error)))
            << c.what << ": " << r.error.toStdString();
        // A refused document must not keep any partial text.
        if (c.result != OpenDocumentResult::Ok) {
            EXPECT_TRUE(r.doc.text.isEmpty()) << c.what;
        }
    }
}

TEST(OpenDocument, TooManyEntriesIsABomb)
{
    for (const int entries : { 10000, 10001 }) {
        Entries archive = docx("<w:p><w:r><w:t>Text</w:t></w:r></w:p>");
        // The document entry plus entries - 1 empty media files make exactly entries entries. So
        // 10000 is read, and 10001, one over, is refused with empty text.
        for (int i = 1; i < entries; ++i)
            archive.push_back({ "media/f" + QByteArray::number(i), QByteArray() });
        const Read r = readEntries(archive, u"docx");
        if (entries <= 10000) {
            EXPECT_EQ(r.result, OpenDocumentResult::Ok) << r.error.toStdString();
            EXPECT_EQ(r.doc.text, "Text");
        } else {
            EXPECT_EQ(r.result, OpenDocumentResult::Bomb);
            // The message gives the number of entries found.
            EXPECT_TRUE(r.error.contains(QLatin1String("10001 entries"))) << r.error.toStdString();
            EXPECT_TRUE(r.doc.text.isEmpty());
        }
    }
}

TEST(OpenDocument, UnpackedSizeIsCappedWhateverEntriesDeclare)
{
    // A lower floor than the program's 50 MB, so that a few MB show the refusal.
    OpenDocumentLimits limits;
    limits.minUnpackedBytes = 1024 * 1024;
    // Two MB of spaces compress to very little, so the file is small and the cap stays at the 1 MB
    // floor. As written, slide1 declares more than that and is refused as "declares". Patched to
    // declare 100, it passes that check and is refused once unpacking goes past the cap.
    const QByteArray big
        = slideXml("<a:p><a:r><a:t>Big" + QByteArray(2 * 1024 * 1024, ' ') + "</a:t></a:r></a:p>");
    // Markup without text, so that the text limit does not end reading first.
    const QByteArray half = slideXml("<!--" + QByteArray(600 * 1024, ' ')
        + "--><a:p><a:r><a:t>Half</a:t></a:r></a:p>");
    // Text that does not compress: the file is large enough for its content.
    QByteArray varied;
    // A linear congruential sequence picks 1.2 million letters, with (x >> 16) % 26 choosing one
    // of a to z. Such text barely compresses, so the file is large enough to be allowed its 1.2 MB
    // unpacked, though that exceeds the 1 MB floor.
    for (quint32 i = 0, x = 12345; i < 1200000; ++i) {
        x = x * 1103515245 + 12345;
        varied += char('a' + (x >> 16) % 26);
    }

    struct Case
    {
        const char *what;
        QByteArrayList slides;
        quint32 declared; // patched into slide1.xml unless 0
        OpenDocumentResult result;
        const char *error;
    };
    // Each half slide unpacks to about 600 KB, which stays under 1 MB alone but not together. So
    // the cap counts all entries, and the refusal names slide2.xml, the one that crosses it.
    const std::vector<Case> cases {
        { "declares more than the limit", { big }, 0, OpenDocumentResult::Bomb, "declares" },
        { "declares a small size and unpacks to more", { big }, 100, OpenDocumentResult::Bomb,
            "unpacks to more" },
        { "entries that together unpack to more", { half, half }, 0, OpenDocumentResult::Bomb,
            "slide2.xml" },
        { "a file may unpack to a hundred times its size", { slideText(varied) }, 0,
            OpenDocumentResult::Ok, "" },
    };
    for (const Case &c : cases) {
        const test::TempDir dir;
        const QString path = writeZip(dir, QStringLiteral("deck.pptx"), pptx(c.slides));
        // Only slide1's declared size is changed, in both its headers.
        if (c.declared)
            declareSize(path, "ppt/slides/slide1.xml", c.declared);
        const Read r = readDocument(path, u"pptx", kTextLimit, limits);
        EXPECT_EQ(r.result, c.result) << c.what << ": " << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(QLatin1String(c.error)))
            << c.what << ": " << r.error.toStdString();
        // The same file is fine under the program's own limits.
        EXPECT_EQ(readDocument(path, u"pptx").result, OpenDocumentResult::Ok) << c.what;
    }
}

TEST(OpenDocument, TextLimitCutsOnAWholeCharacter)
{
    struct Case
    {
        const char *text;
        qint64 limit;
        const char *expected;
    };
    // The limit counts UTF-8 bytes and never splits a character. With limit 4, "abc" plus the
    // two-byte é would need 5, so only "abc" is kept. "a" plus the four-byte emoji needs 5, so
    // limit 4 keeps "a", though in UTF-16 it would take only 3 units. A limit of 0 gives empty
    // text and still Ok.
    const std::vector<Case> cases {
        { "abc\xC3\xA9", 4, "abc" }, // é is two bytes
        { "abc\xC3\xA9", 5, "abc\xC3\xA9" },
        { "ab\xE2\x82\xACz", 4, "ab" }, // € is three bytes
        { "a\xF0\x9F\x98\x80z", 4, "a" }, // an emoji is four bytes and two UTF-16 units
        { "a\xF0\x9F\x98\x80z", 5, "a\xF0\x9F\x98\x80" },
        { "abc", 0, "" },
    };
    for (const Case &c : cases) {
        const Read r
            = readEntries(odt(QByteArray("<text:p>") + c.text + "</text:p>"), u"odt", c.limit);
        ASSERT_EQ(r.result, OpenDocumentResult::Ok) << c.text << ": " << r.error.toStdString();
        EXPECT_EQ(r.doc.text, c.expected) << c.text << " cut at " << c.limit;
    }

    // Reading stops at the limit: a later slide over the size limit is never unpacked.
    OpenDocumentLimits limits;
    limits.minUnpackedBytes = 1024 * 1024;
    const Entries deck
        = pptx({ slideText("Enough"), slideText("Big" + QByteArray(2 * 1024 * 1024, ' ')) });
    // "Enough" is exactly 6 bytes, so reading ends after slide1 and the 2 MB slide2 is never
    // unpacked. With the usual limit the same deck reaches slide2 and is a Bomb.
    const Read stopped = readEntries(deck, u"pptx", 6, limits);
    EXPECT_EQ(stopped.result, OpenDocumentResult::Ok) << stopped.error.toStdString();
    EXPECT_EQ(stopped.doc.text, "Enough");
    EXPECT_EQ(readEntries(deck, u"pptx", kTextLimit, limits).result, OpenDocumentResult::Bomb);
}

TEST(OpenDocument, EntitiesAreNeverExpanded)
{
    const test::TempDir dir;
    const QString secret = dir.write(QStringLiteral("secret.txt"), "Secret");

    // Each lolN entity holds ten references to the one before it, so lol9 would expand to 10^9
    // copies of "lol".
    QByteArray laughs = "<!DOCTYPE p:sld [<!ENTITY lol \"lol\">"
                        "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">";
    for (int i = 2; i <= 9; ++i) {
        laughs += "<!ENTITY lol" + QByteArray::number(i) + " \"";
        for (int j = 0; j < 10; ++j)
            laughs += "&lol" + QByteArray::number(i - 1) + ';';
        laughs += "\">";
    }
    laughs += "]>" + slideText("&lol9;");
    // Each reference stays under the parser's own expansion limit; together
    // they are gigabytes.
    QByteArray wide = "<!DOCTYPE p:sld [<!ENTITY w \"" + QByteArray(4000, 'w') + "\">]>";
    QByteArray references;
    for (int i = 0; i < 20000; ++i)
        references += "&w;";
    wide += slideText(references);
    // The external entity names the secret file by a file URL, and "Secret" must never appear in
    // the text.
    const QByteArray external = "<!DOCTYPE p:sld [<!ENTITY x SYSTEM \"file://"
        + QFile::encodeName(secret) + "\">]>" + slideText("&x;");

    for (const auto &[what, slide] : { std::pair { "billion laughs", laughs },
             std::pair { "one wide entity referenced many times", wide },
             std::pair { "an external entity", external } }) {
        // The hostile slide sits between two plain ones. The expected text shows it adds nothing
        // while the slides around it are still read.
        const Read r
            = readEntries(pptx({ slideText("Before"), slide, slideText("After") }), u"pptx");
        ASSERT_EQ(r.result, OpenDocumentResult::Ok) << what << ": " << r.error.toStdString();
        EXPECT_EQ(r.doc.text, "Before\nAfter") << what;
    }
}

TEST(OpenDocument, MalformedXmlKeepsWhatWasRead)
{
    struct Case
    {
        const char *what;
        const char *extension;
        Entries entries;
        OpenDocumentResult result;
        const char *text;
    };
    // Cut inside its closing tags.
    const QByteArray endsEarly
        = docx("<w:p><w:r><w:t>Kept</w:t></w:r></w:p>").at(0).second.chopped(12);
    // chopped(12) removes "/w:document>", so endsEarly ends in "</w:body><" after the complete
    // paragraph.
    const std::vector<Case> cases {
        { "a paragraph before the fault", "docx",
            docx("<w:p><w:r><w:t>Kept</w:t></w:r></w:p><w:p <<<"), OpenDocumentResult::Ok, "Kept" },
        { "an entry that ends early", "docx",
            {
                { "word/document.xml", endsEarly },
            },
            OpenDocumentResult::Ok, "Kept" },
        { "nothing readable", "docx", { { "word/document.xml", "not XML at all" } },
            OpenDocumentResult::NotThatKind, "" },
        { "a broken slide among good ones", "pptx",
            pptx({ slideText("One"), "<p:sld><<", slideText("Three") }), OpenDocumentResult::Ok,
            "One\nThree" },
        { "every slide broken", "pptx", pptx({ "<p:sld><<", "garbage" }),
            OpenDocumentResult::NotThatKind, "" },
        { "a broken chapter", "epub",
            epub("content.opf",
                "<manifest><item id=\"a\" href=\"a.xhtml\" media-type=\"application/xhtml+xml\"/>"
                "<item id=\"b\" href=\"b.xhtml\" media-type=\"application/xhtml+xml\"/></manifest>"
                "<spine><itemref idref=\"a\"/><itemref idref=\"b\"/></spine>",
                { { "a.xhtml", "<html><body><p>Broken</p><<</body></html>" },
                    { "b.xhtml", xhtml("<p>Fine</p>") } }),
            OpenDocumentResult::Ok, "Broken\nFine" },
    };
    // Text read before a fault is kept: a broken slide is skipped while the good ones count, and a
    // chapter broken partway still gives "Broken". The document is refused only when nothing at
    // all could be read.
    for (const Case &c : cases) {
        const Read r = readEntries(c.entries, QString::fromLatin1(c.extension));
        EXPECT_EQ(r.result, c.result) << c.what << ": " << r.error.toStdString();
        EXPECT_EQ(r.doc.text, c.text) << c.what;
        // A NotThatKind result must come with a message explaining the refusal.
        if (c.result == OpenDocumentResult::NotThatKind) {
            EXPECT_FALSE(r.error.isEmpty()) << c.what;
        }
    }
}

} // namespace
