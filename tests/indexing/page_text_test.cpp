/*
 * Exercises the page-text layer through its public entry points. PageText classifies extensions,
 * file names and URLs, parses HTML or plain text into an ExtractedPage, and splits meta tags.
 * DocumentReader loads files from disk, applies size limits and encoding conversion, and hands PDF
 * and office formats to a DocumentConverter. Most tests are tables of cases run in a loop, each
 * failure tagged with its input. The fixture builds a fresh PageText and DocumentReader for every
 * read from its mutable settings, so a test can change settings between reads, while
 * ScriptedConverter records each call so call order and count can be checked.
 */
#include "indexing/PageText.h"
#include "platform/Translator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace vexora;

namespace {

// Default code page row for most tests; with it the expected bytes pass through unchanged, except
// where a test checks an encoding conversion.
constexpr int kWesternRow = kWesternCharsetRow;
// Selected in TitlesOfTextAndMediaFiles, where a non-ASCII file-name character must come out as
// the two bytes that test expects.
constexpr int kShiftJisRow = 27;
constexpr int kGb2312Row = 8;

// Default settings with only the code page row changed.
PageTextSettings settingsFor(int row)
{
    PageTextSettings s;
    s.SelCodePage = row;
    return s;
}

// Keeps the array's full size, embedded zero bytes included, and lets EXPECT_EQ compare against
// string literals with readable failure output.
std::string show(const QByteArray &bytes)
{
    return bytes.toStdString();
}

// Type codes seen here: 0 page, 1 PDF, 2 multimedia, 3 any other extension, -1 when the
// "extension" holds a slash or backslash and so is really part of a path.
TEST(PageTextClassify, ExtensionsFileNamesAndUrls)
{
    PageTextSettings s;
    // The list has padding and a trailing comma, yet "mp3" and "JPG" both match, so entries are
    // trimmed, empty ones are ignored, and matching ignores case.
    s.MultimediaType = " MP3 , jpg,";
    const PageText pt(s);

    struct Ext
    {
        const char *ext;
        int type;
    };
    // Anything from '?' on is ignored, so "pdf?x=1" still counts as a PDF.
    for (const Ext &c :
        std::vector<Ext> { { "html", 0 }, { "HTM", 0 }, { "PDF", 1 }, { "pdf?x=1", 1 },
            { "mp3", 2 }, { "JPG", 2 }, { "zip", 3 }, { "com/page", -1 }, { "b\\readme", -1 } })
        EXPECT_EQ(pt.ClassifyExtension(c.ext), c.type) << c.ext;

    struct Name
    {
        const char *name;
        int type;
        const char *ext;
    };
    // The extension is lower-cased and taken after the last dot even across a slash:
    // "/site/v1.0/README" yields "0/readme" and type -1, and "archive.tar.gz" yields only "gz".
    for (const Name &c : std::vector<Name> { { "README", -1, "" }, { "photo.JPG", 2, "jpg" },
             { "/site/a.b/index.Html", 0, "html" }, { "/site/v1.0/README", -1, "0/readme" },
             { "archive.tar.gz", 3, "gz" } }) {
        const ClassifiedName r = pt.ClassifyFileName(QString::fromUtf8(c.name));
        EXPECT_EQ(r.type, c.type) << c.name;
        EXPECT_EQ(show(r.extension), c.ext) << c.name;
    }

    struct Url
    {
        const char *url;
        bool ok;
        int type;
    };
    // An empty URL fails with type 3, while a URL without an extension or ending in a separator
    // counts as a page. A dot inside the query or after ";jsessionid" does not supply an
    // extension, so those URLs stay pages.
    for (const Url &c :
        std::vector<Url> { { "", false, 3 }, { "http://www.example.com/dir/", true, 0 },
            { "http://www.example.com/page", true, 0 }, { "http://localhost/page", true, 0 },
            { "http://www.example.com/page?x=1.pdf", true, 0 },
            { "http://www.example.com/file.PDF?x=1", true, 1 },
            { "http://www.example.com/a.php;jsessionid=1.2", true, 0 },
            { "http://www.example.com/file.zip", true, 3 }, { "C:\\site\\", true, 0 } }) {
        const ClassifiedName r = pt.ClassifyUrl(c.url);
        EXPECT_EQ(r.ok, c.ok) << c.url;
        EXPECT_EQ(r.type, c.type) << c.url;
    }
}

// The three meta fields default to empty, so most cases list only the fields they expect.
struct PageCase
{
    const char *name;
    QByteArray source;
    const char *title;
    QByteArray body;
    const char *keywords = "";
    const char *description = "";
    const char *linkDescription = "";
};

// Each case is one HTML source through ParsePage with the default title "dflt".
TEST(PageTextParse, HtmlScan)
{
    // Rules these cases pin down: text before the first '<' is lost, each tag becomes one space,
    // and whitespace runs fold to one. "&nbsp;" counts as whitespace, and only lower-case "&quot;"
    // is dropped. Control bytes become blanks. Script and style contents are hidden, and
    // lower-case noindex blocks are removed. An unterminated tag, comment or meta drops the rest
    // of the page, although a meta's quoted content is still read.
    const std::vector<PageCase> cases = {
        { "title whitespace folded", "<title> Hello  World </title>", "Hello World ", "" },
        { "tag becomes a space", "<p>a<b>c", "dflt", "a c" },
        { "nbsp is whitespace", "<p>x&nbsp;&nbsp;y", "dflt", "x y" },
        { "other entities stay", "<p>a &amp; b &lt;", "dflt", "a &amp; b &lt;" },
        { "quot entity dropped", "<p>a&quot;b&QUOT;", "dflt", "ab&QUOT;" },
        // Only double quotes and dollar signs go; the builder escapes the rest.
        { "body as written", "<p>it's a\\b \"q\" $5", "dflt", "it's a\\b q 5" },
        { "control characters are blanks",
            "<p>a\x01\x02"
            "b\x7f<title>x\x1b"
            "y</title>",
            "x y", "a b " },
        { "text before first tag lost", "lost text>kept", "dflt", "kept" },
        { "title as written", "<title>Bob's page \\ end</title>", "Bob's page \\ end", "" },
        { "tags inside title stay", "<title>abc <b>defghi", "abc <b>defghi", "" },
        { "only first title counts", "<title>A</title><title>B</title>", "A", "B " },
        { "script and style hidden", "<p>a<script>if (a>b) x='<b>'</script>b<STYLE>p{}</Style >c",
            "dflt", "a b c" },
        { "longer tag names open", "<p>a<scripting>b</script>c", "dflt", "a c" },
        { "title inside script", "<script><title>T</title></script>x", "T", "x" },
        { "whitespace after <", "<p>a< /script>b", "dflt", "a b" },
        { "text after meta is hidden",
            "<p>x<meta name=\"description\" content=\"d\"> Hello<br>World", "dflt", "x World", "",
            "d" },
        { "meta in capitals", "<META NAME=\"Keywords\" CONTENT=\"a, b\">", "dflt", "", "a, b" },
        { "single-quoted content unread", "<META NAME=\"Keywords\" CONTENT='a, b'>", "dflt", "" },
        { "last meta wins, apostrophes blanked",
            "<meta name=keywords content=\"one\"><meta name=keywords content=\"Bob's \\x\">",
            "dflt", "", "Bob s \\x" },
        { "quoted > inside meta content", "<meta name=\"description\" content=\"a > b\"><p>x",
            "dflt", "x", "", "a > b" },
        { "unpaired quotes: the first > ends the meta tag",
            "<meta name=\"description\" content=\"a>b<br>c", "dflt", "c", "", "" },
        { "unreadable content clears keywords",
            "<meta name=keywords content=\"k\"><meta name=keywords content=k2>", "dflt", "" },
        { "link description unchanged", "<meta name=linkdescription content=\"Bob's $\">", "dflt",
            "", "", "", "Bob's $" },
        { "noindex block removed", "<p><noindex>secret</noindex>visible", "dflt", "visible" },
        { "noindex in capitals stays", "<p><NOINDEX>s</NOINDEX>v", "dflt", "s v" },
        { "unterminated tag", "<p>abc<a href=\"x", "dflt", "abc" },
        { "unterminated comment", "<p>abc<!-- never closed", "dflt", "abc" },
        { "unterminated title tag", "<title lang=en", "dflt", "" },
        { "unterminated meta", "<p>a<meta name=keywords content=\"k\"", "dflt", "a", "k" },
        { "lone < at the end", "<p>a<", "dflt", "a" },
        { "NUL byte is an ordinary byte", QByteArray("<p>a\0b", 6), "dflt", QByteArray("a\0b", 3) },
    };
    // Parsing is the same for every case, so one PageText serves the whole table.
    const PageText pt(settingsFor(kWesternRow));
    for (const PageCase &c : cases) {
        ExtractedPage page;
        // Each source here is non-empty, so ParsePage returns true even when it extracts nothing.
        EXPECT_TRUE(pt.ParsePage(c.source, HtmlPage, "dflt", page)) << c.name;
        EXPECT_EQ(show(page.title), c.title) << c.name;
        EXPECT_EQ(page.bodyText, c.body) << c.name;
        EXPECT_EQ(show(page.keywords), c.keywords) << c.name;
        EXPECT_EQ(show(page.description), c.description) << c.name;
        EXPECT_EQ(show(page.linkDescription), c.linkDescription) << c.name;
    }
}

// With RespectRobotsMeta set, a robots NOINDEX resets the title to the default and empties body
// and description. With it cleared, all three keep their parsed values.
TEST(PageTextParse, RobotsMetaEmptiesAllButTheDefaultTitle)
{
    const QByteArray source = "<title>T</title><meta name=\"description\" content=\"d\">"
                              "<META name=robots content=\"NOINDEX,FOLLOW\"><p>body";
    for (int respect : { 1, 0 }) {
        PageTextSettings s;
        s.RespectRobotsMeta = respect;
        ExtractedPage page;
        PageText(s).ParsePage(source, HtmlPage, "dflt", page);
        EXPECT_EQ(show(page.title), respect ? "dflt" : "T");
        EXPECT_EQ(show(page.bodyText), respect ? "" : "body");
        EXPECT_EQ(show(page.description), respect ? "" : "d");
    }
    // Default settings empty the body for content "None", so robots meta is honoured by default
    // and "none" is matched regardless of case.
    ExtractedPage page;
    PageText(PageTextSettings())
        .ParsePage("<meta name=robots content=\"None\"><p>x", HtmlPage, "dflt", page);
    EXPECT_EQ(show(page.bodyText), "");
}

TEST(PageTextParse, TextDocumentsAndOtherTypes)
{
    const PageText pt(settingsFor(kWesternRow));
    ExtractedPage page;
    // Line breaks, tabs, double quotes and dollar signs become spaces, while apostrophes,
    // backslashes and tags stay. "\r\n" gives two spaces, so line ends are not treated as one
    // break.
    EXPECT_TRUE(pt.ParsePage("a\r\nb\tc    d\\e \"q\" $1 it's <b>", TextDocument, "t\\1", page));
    // Three spaces fold once, left to right: four become two.
    EXPECT_EQ(show(page.bodyText), "a  b c  d\\e  q   1 it's <b>");
    EXPECT_EQ(show(page.title), "t\\1"); // the default title is not escaped

    // A media file is never parsed: its title is the default passed in and its body is empty.
    EXPECT_TRUE(pt.ParsePage("<title>x</title>", MediaFile, "movie.avi", page));
    EXPECT_EQ(show(page.title), "movie.avi");
    EXPECT_TRUE(page.bodyText.isEmpty());

    // An empty source returns false but still sets the default title.
    EXPECT_FALSE(pt.ParsePage("", HtmlPage, "empty", page));
    EXPECT_EQ(show(page.title), "empty");
}

// Names are lower-cased and lose double quotes but keep single ones. Single-quoted content counts
// as not found, and so does a tag without a name or with an unclosed name. Attribute order does
// not matter, and "contents" is not mistaken for "content". Content whitespace is folded, and a
// backslash does not escape the closing quote. Unclosed or empty content is still found, with
// empty text.
TEST(PageTextMeta, ParseMetaTag)
{
    struct Case
    {
        const char *tag;
        bool found;
        const char *name;
        const char *content;
    };
    const std::vector<Case> cases = {
        { " name=\"Keywords\" content=\"a, b\"", true, "keywords", "a, b" },
        { " NAME = Robots CONTENT = \"X\"", true, "robots", "X" },
        { " name='k' content=\"c\"", true, "'k'", "c" },
        { " name=\"k\" content='c'", false, "k", "" },
        { " content=\"c\"", false, "", "" },
        { " name=\"unclosed", false, "", "" },
        { " property=\"og:site_name\" content=\"z\" name=\"k\"", true, "k", "z" },
        { " name=k contents=\"x\" content=\"y\"", true, "k", "y" },
        { " name=k content=\"  a \n\t b  \"", true, "k", "a b" },
        { " name=k content=\"a\\\"b\" x=\"y\"", true, "k", "a\\\"b" },
        { " name=k content=\"unclosed", true, "k", "" },
        { " name=k content=\"\" lang=\"en\"", true, "k", "" },
    };
    const PageText pt(settingsFor(kWesternRow));
    for (const Case &c : cases) {
        const MetaTag tag = pt.ParseMetaTag(c.tag);
        EXPECT_EQ(tag.found, c.found) << c.tag;
        EXPECT_EQ(show(tag.name), c.name) << c.tag;
        EXPECT_EQ(show(tag.content), c.content) << c.tag;
    }
}

TEST(PageTextHelpers, NoIndexBodyCutAndWhitespace)
{
    struct Case
    {
        const char *in;
        const char *out;
    };
    // Each block runs from an opening tag to the first closing tag after it. An opening tag
    // without a close, or a close that comes first, stays. Removal repeats on the joined text, so
    // "<noi" plus "ndex>" left after the inner block forms a new block that also goes. Upper-case
    // tags are untouched.
    for (const Case &c :
        std::vector<Case> { { "a<noindex>b</noindex>c<noindex>d</noindex>e", "ace" },
            { "a<noindex>b<noindex>c</noindex>d", "ad" }, { "a<noindex>b", "a<noindex>b" },
            { "a</noindex>b<noindex>c", "a</noindex>b<noindex>c" },
            { "<noi<noindex>x</noindex>ndex>y</noindex>z", "z" },
            { "<NOINDEX>b</NOINDEX>", "<NOINDEX>b</NOINDEX>" } }) {
        QByteArray text = c.in;
        RemoveNoIndexBlocks(text);
        EXPECT_EQ(show(text), c.out) << c.in;
    }

    const PageText pt(settingsFor(kWesternRow));
    // CutBeforeBody finds "<body" regardless of case, truncates there and returns true. Without a
    // body tag it returns false and leaves the text as it was.
    QByteArray html = "<head><title>x</title></head><BoDy class=a>text";
    EXPECT_TRUE(pt.CutBeforeBody(html));
    EXPECT_EQ(show(html), "<head><title>x</title></head>");
    QByteArray noBody = "<p>text";
    EXPECT_FALSE(pt.CutBeforeBody(noBody));
    EXPECT_EQ(show(noBody), "<p>text");

    // Trims both ends and folds any run of space, tab, CR, LF, VT or FF into one space;
    // all-whitespace input becomes empty.
    EXPECT_EQ(show(FoldWhitespace(" \t a \r\n\v\f b  c \n")), "a b c");
    EXPECT_EQ(show(FoldWhitespace(" \n ")), "");
}

// A converter that answers from a script and records its calls.
class ScriptedConverter : public DocumentConverter
{
public:
    // False makes every conversion report failure.
    bool ok = true;
    QByteArray text = "converted";
    QByteArray pdfText = "pdf text";
    // GetPdfInfo copies title and keywords only when they are non-empty, but always copies the
    // description.
    DocumentProperties info;
    bool copyAllowed = true;
    // One entry per call, holding the tool name and the paths it was given.
    std::vector<QString> calls;

    // Writes pdfText into whatever file the reader named, so the reader must read that file back
    // and remove it itself.
    bool ConvertPdfToText(const QString &pdf, const QString &textFile, const ConversionContext &) override
    {
        calls.push_back("pdftotext " + pdf + " " + textFile);
        if (!ok)
            return false;
        QFile out(textFile);
        return out.open(QIODevice::WriteOnly) && out.write(pdfText) == pdfText.size();
    }
    bool GetPdfInfo(const QString &pdf, DocumentProperties &p, bool &copy, const ConversionContext &) override
    {
        calls.push_back("pdfinfo " + pdf);
        copy = copyAllowed;
        if (!info.docTitle.isEmpty())
            p.docTitle = info.docTitle;
        if (!info.docKeywords.isEmpty())
            p.docKeywords = info.docKeywords;
        p.docDescription = info.docDescription;
        return true;
    }
    bool convert(const char *what, const QString &path, QByteArray &out)
    {
        calls.push_back(QString::fromLatin1(what) + " " + path);
        out = text;
        return ok;
    }
    bool ConvertRtfToText(const QString &p, QByteArray &t, const ConversionContext &) override { return convert("rtf", p, t); }
    bool ConvertDocToText(const QString &p, QByteArray &t, const ConversionContext &) override { return convert("doc", p, t); }
    bool ConvertXlsToText(const QString &p, QByteArray &t, const ConversionContext &) override { return convert("xls", p, t); }
    bool ConvertPptToText(const QString &p, QByteArray &t, const ConversionContext &) override { return convert("ppt", p, t); }
};

class DocumentReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A dedicated temp subfolder lets the PDF test check that the reader leaves no files
        // behind.
        ASSERT_TRUE(QDir(dir.path()).mkdir("temp"));
        settings.SelCodePage = kWesternRow;
        settings.TempDir = dir.filePath("temp");
    }

    // Returns the path even if opening fails; the EXPECT records the failure instead of stopping
    // the test.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // A new PageText and reader per call make settings changes take effect, and a null converter
    // is passed when withConverter is false. Log lines are collected for the tests to compare word
    // for word.
    bool read(const QString &path, DocumentType type, int strategy = 0)
    {
        const PageText pt(settings);
        const DocumentReader reader(pt, withConverter ? &converter : nullptr, translator,
            [this](const QString &line) { log.push_back(line); });
        return reader.ReadDocumentText(path, type, strategy, text, props);
    }

    QTemporaryDir dir;
    PageTextSettings settings;
    ScriptedConverter converter;
    bool withConverter = true;
    Translator translator; // English
    std::vector<QString> log;
    // Starts non-empty so tests can see the reader clearing its output on failure.
    QByteArray text = "stale";
    DocumentProperties props;
};

// A missing file fails quietly, with no log line, and still empties the output text.
TEST_F(DocumentReaderTest, MissingAndUnreadableFiles)
{
    EXPECT_FALSE(read(dir.filePath("missing.html"), HtmlPage));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(text.isEmpty());

    // A folder exists but cannot be read as a file.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.html"));
    const QString folder = dir.filePath("folder.html");
    EXPECT_FALSE(read(folder, HtmlPage));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].startsWith("Error: Open the file \"" + folder + "\" for read failure! "))
        << log[0].toStdString();
    // The log line is longer than the fixed prefix, so a reason follows the message.
    EXPECT_GT(log[0].size(),
        QString("Error: Open the file \"" + folder + "\" for read failure! ").size());
}

// Reading stops at the first zero byte: of these 16 bytes only the 8 before it are kept.
TEST_F(DocumentReaderTest, BytesUpToTheFirstZeroAndBodyCut)
{
    EXPECT_TRUE(read(write("bin.html", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)), HtmlPage));
    EXPECT_EQ(text, QByteArray("\x89PNG\r\n\x1a\n"));

    // An empty text file succeeds with empty text and takes its title from the file name without
    // the extension. ParsePage then returns false for that empty text.
    EXPECT_TRUE(read(write("empty.txt", ""), TextDocument));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(show(props.docTitle), "empty");
    ExtractedPage page;
    EXPECT_FALSE(PageText(settings).ParsePage(text, TextDocument, "empty.txt", page));

    const QString page1 = write("p.html", "<head><title>t</title></head><BODY>text");
    // Strategy 1 cuts a page before its body tag, while strategy 2 keeps the whole file.
    EXPECT_TRUE(read(page1, HtmlPage, 1));
    EXPECT_EQ(show(text), "<head><title>t</title></head>");
    EXPECT_TRUE(read(page1, HtmlPage, 2));
    EXPECT_EQ(show(text), "<head><title>t</title></head><BODY>text");
    EXPECT_TRUE(read(page1, TextDocument, 1)); // the cut is for pages only
    EXPECT_EQ(show(text), "<head><title>t</title></head><BODY>text");
    EXPECT_TRUE(converter.calls.empty());
}

// A UTF-16 little-endian file with a byte order mark is converted to the selected code page. The
// zero high bytes of ASCII characters do not end the read, but the two zero bytes that form a
// UTF-16 NUL do, so "tail" is dropped.
TEST_F(DocumentReaderTest, Utf16LittleEndianConvertedOnce)
{
    const QString textUtf16 = QString::fromUtf8("Grüße <b>x</b>");
    QByteArray utf16("\xFF\xFE", 2);
    for (QChar ch : textUtf16) {
        utf16 += char(ch.unicode() & 0xFF);
        utf16 += char(ch.unicode() >> 8);
    }
    const QString path = write("u.html", utf16 + QByteArray("\0\0tail", 6));
    EXPECT_TRUE(read(path, HtmlPage));
    EXPECT_EQ(show(text),
        "Gr\xFC\xDF"
        "e <b>x</b>");

    // With the UTF-8 row the same text comes back as UTF-8, and a dangling odd byte is discarded.
    settings.SelCodePage = kUtf8CharsetRow;
    EXPECT_TRUE(read(write("odd.txt", utf16 + "A"), TextDocument)); // odd last byte dropped
    EXPECT_EQ(show(text), "Grüße <b>x</b>");
}

TEST_F(DocumentReaderTest, SizeLimits)
{
    struct Case
    {
        int restrict;
        int kb;
        int fileBytes;
        int expected;
    };
    // With the restriction on, the cap is KB times 1024 (10 gives 10240, 500 gives 512000), and
    // smaller files are kept whole. With it off, the cap is 400000 bytes.
    for (const Case &c :
        std::vector<Case> { { 1, 10, 3 * 1024, 3 * 1024 }, { 1, 10, 50 * 1024, 10240 },
            { 0, 10, 1024 * 1024, 400000 }, { 1, 500, 1024 * 1024, 512000 } }) {
        settings.IndexLargeFileRestrict = c.restrict;
        settings.IndexLargeFileRestrictKB = c.kb;
        EXPECT_TRUE(read(write("big.txt", QByteArray(c.fileBytes, 'a')), TextDocument));
        EXPECT_EQ(text.size(), c.expected) << c.restrict << "/" << c.kb << "/" << c.fileBytes;
    }
    // Converted text obeys the same limit.
    settings.IndexLargeFileRestrict = 1;
    settings.IndexLargeFileRestrictKB = 1;
    converter.text = QByteArray(5000, 'w');
    EXPECT_TRUE(read(write("big.doc", "x"), TextDocument));
    EXPECT_EQ(text.size(), 1024);
}

TEST_F(DocumentReaderTest, TitlesOfTextAndMediaFiles)
{
    // The title drops the extension and turns double quotes and dollar signs into spaces: "say
    // \"hi\" $1" gives "say  hi   1".
    EXPECT_TRUE(read(write("say \"hi\" $1\\x.txt", "body"), TextDocument));
    // The file name is what follows the last slash or backslash.
    EXPECT_EQ(show(props.docTitle), "x");
    EXPECT_TRUE(read(write("say \"hi\" $1.txt", "body"), TextDocument));
    EXPECT_EQ(show(props.docTitle), "say  hi   1");
    EXPECT_EQ(show(text), "body");

    // With this row the file name is converted to the selected code page before it becomes the
    // title.
    settings.SelCodePage = kShiftJisRow;
    // The media file is not read, so its content does not matter.
    EXPECT_TRUE(read(write(QString::fromUtf8("clip\xE3\x81\x82.avi"), ""), MediaFile));
    EXPECT_EQ(show(props.docTitle), "clip\x82\xA0.avi");
    EXPECT_TRUE(text.isEmpty());
    EXPECT_TRUE(read(write(QString::fromUtf8("\xE3\x81\x82"), "x"), TextDocument));
    EXPECT_EQ(show(props.docTitle), "\x82\xA0"); // a whole character: no spaces added
}

// The reader asks for PDF info first, then converts into a uniquely named "report-…txt" in
// TempDir, which is gone after reading.
TEST_F(DocumentReaderTest, PdfThroughTheConverter)
{
    const QString pdf = write("report.PDF", "%PDF-1.4 binary");
    // Fields are title, keywords and description. Quotes and dollar signs become spaces but the
    // backslash stays, and the empty description stays empty.
    converter.info = { "It's \"A\\B\"", "k$1", "" };
    EXPECT_TRUE(read(pdf, TextDocument));
    ASSERT_EQ(converter.calls.size(), 2u);
    EXPECT_EQ(converter.calls[0], "pdfinfo " + pdf);
    // A text file of its own in the project's temporary folder, gone after reading.
    const QString textFilePrefix = "pdftotext " + pdf + " " + dir.filePath("temp/report-");
    EXPECT_TRUE(converter.calls[1].startsWith(textFilePrefix)) << converter.calls[1].toStdString();
    EXPECT_TRUE(converter.calls[1].endsWith(".txt"));
    EXPECT_TRUE(QDir(dir.filePath("temp")).isEmpty());
    EXPECT_EQ(show(text), "pdf text");
    EXPECT_EQ(show(props.docTitle), "It's  A\\B ");
    EXPECT_EQ(show(props.docKeywords), "k 1");
    EXPECT_EQ(show(props.docDescription), "");

    // With document properties off, the title falls back to the file name, but the info call still
    // happens because it also reports the copy permission.
    settings.GetDocProperty = 0;
    converter.calls.clear();
    EXPECT_TRUE(read(pdf, TextDocument));
    EXPECT_EQ(converter.calls.size(), 2u); // the permission is still asked
    EXPECT_EQ(show(props.docTitle), "report");

    // A PDF whose owner forbids copying its text is not converted.
    converter.copyAllowed = false;
    converter.calls.clear();
    EXPECT_FALSE(read(pdf, TextDocument));
    EXPECT_EQ(converter.calls.size(), 1u);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "Error: You have no permission to read text from the PDF file \"" + pdf + "\"!");
    converter.copyAllowed = true;
    log.clear();

    // A failing converter, or no converter at all, makes a PDF read fail.
    converter.ok = false;
    EXPECT_FALSE(read(pdf, TextDocument));
    withConverter = false;
    EXPECT_FALSE(read(pdf, TextDocument));
}

TEST_F(DocumentReaderTest, OfficeDocumentsThroughTheConverter)
{
    // Each office extension goes to its own converter exactly once, and the title comes from the
    // file name.
    for (const char *ext : { "rtf", "doc", "xls", "ppt" }) {
        converter.calls.clear();
        const QString path = write(QString("file.") + ext, "raw bytes");
        EXPECT_TRUE(read(path, TextDocument)) << ext;
        ASSERT_EQ(converter.calls.size(), 1u) << ext;
        EXPECT_EQ(converter.calls[0], QString(ext) + " " + path);
        EXPECT_EQ(show(text), "converted") << ext;
        EXPECT_EQ(show(props.docTitle), "file") << ext;
    }
    // Failure leaves the text empty and adds nothing to the reader's log.
    converter.ok = false;
    EXPECT_FALSE(read(dir.filePath("file.doc"), TextDocument));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_TRUE(log.empty()); // the converter reports its own failures

    // A listed HTML extension that happens to be "doc" is read as a page.
    converter.ok = true;
    converter.calls.clear();
    // The type passed in decides the path, so an HtmlPage with a ".doc" name is read directly and
    // the converter is never called.
    EXPECT_TRUE(read(write("page.doc", "<p>html"), HtmlPage));
    EXPECT_EQ(show(text), "<p>html");
    EXPECT_TRUE(converter.calls.empty());
}

} // namespace
