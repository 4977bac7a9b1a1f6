#include "indexing/DocumentConverters.h"
#include "platform/CharsetTable.h"
#include "platform/Translator.h"
#include "support/TempHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

using namespace vexora;
using namespace vexora::test;

namespace {

const QString kFixtures = QStringLiteral(VEXORA_TEST_SOURCE_DIR "/tests/fixtures/documents/");
const QString kTools = QStringLiteral(VEXORA_TEST_RESOURCES "/Tools");

// The real converters of the machine, over the documents in the fixtures.
class DocumentConverters : public ::testing::Test
{
protected:
    void SetUp() override { settings.TempDir = temp.path(); }

    // Reads a document as a folder run does, with a fresh set of converters
    // unless keep is true (a run shares one set); from the open file fd when
    // one is given, which path then only names.
    bool read(const QString &path, bool keep = false, int fd = -1)
    {
        converterSettings.SelCodePage = settings.SelCodePage;
        if (!keep || !converters)
            converters = std::make_unique<ProgramConverters>(converterSettings, translator);
        const PageText pageText(settings);
        const DocumentReader reader(pageText, converters.get(), translator,
            [this](const QString &line) { log << line; });
        DocumentReader::Control control;
        control.stop = &stop;
        control.fd = fd;
        return reader.ReadDocumentText(path, TextDocument, 0, text, properties, control);
    }

    // Writes an executable script into the tools folder below dir.
    void tool(const QString &relative, const QByteArray &script)
    {
        const QString path = tools.file(relative);
        QDir().mkpath(QFileInfo(path).path());
        writeFile(path, "#!/bin/sh\n" + script);
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    }

    TempDir temp;
    TempDir tools;
    PageTextSettings settings;
    ConverterSettings converterSettings { kTools, 120, kUtf8CharsetRow };
    Translator translator;
    std::unique_ptr<ProgramConverters> converters;
    std::atomic<bool> stop { false };
    QStringList log;
    QByteArray text;
    DocumentProperties properties;
};

} // namespace

TEST_F(DocumentConverters, EveryKindGivesItsTextAndProperties)
{
    const struct
    {
        const char *file;
        QByteArrayList words;
        QByteArray title, keywords, description;
    } cases[] = {
        { "sample.pdf", { "quillberry", "crumbleton" }, "Baker's Guide to Sourdough",
            "sourdough, quillberry, levain", "Wild yeast bread at home" },
        { "japanese.pdf", { "ふわもちり", "中文：面包师傅每天早上烤面包。", "yuzukomori" }, "パン屋の手帖",
            "パン, ふわもちり, yuzukomori", "日本語の文書" },
        // The older formats have no properties here: the title is the file name.
        { "sample.doc", { "marzipanic", "nougatrine", "Grüße" }, "sample", "", "" },
        { "sample.rtf", { "zephyrine", "squallmarrow", "café", "brûlée", "12 €", "Łódź" }, "sample",
            "", "" },
        { "sample.xls", { "plumquartz", "42", "3.75" }, "sample", "", "" },
        { "sample.ppt", { "Owl Watching", "glassowl", "tindermoss" }, "sample", "", "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        log.clear();
        ASSERT_TRUE(read(kFixtures + c.file)) << log.join('\n').toStdString();
        EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
        for (const QByteArray &word : c.words)
            EXPECT_TRUE(text.contains(word)) << word.toStdString() << " in:\n" << text.toStdString();
        EXPECT_EQ(properties.docTitle, c.title);
        EXPECT_EQ(properties.docKeywords, c.keywords);
        EXPECT_EQ(properties.docDescription, c.description);
    }
    // What unrtf writes before the body (its header, the keywords) is no text.
    ASSERT_TRUE(read(kFixtures + "sample.rtf"));
    EXPECT_FALSE(text.contains("wind,")) << text.toStdString();
    EXPECT_FALSE(text.contains("UnRTF"));
    EXPECT_TRUE(text.startsWith("The zephyrine breeze")) << text.toStdString();
    // The temporary text files of pdftotext are gone.
    EXPECT_TRUE(QDir(temp.path()).isEmpty());
}

TEST_F(DocumentConverters, TextComesInTheProjectsCharacterSet)
{
    settings.SelCodePage = kWesternCharsetRow; // windows-1252
    ASSERT_TRUE(read(kFixtures + "sample.doc"));
    EXPECT_TRUE(text.contains("Gr\xFC\xDF" "e")) << text.toStdString();
    ASSERT_TRUE(read(kFixtures + "sample.rtf"));
    EXPECT_TRUE(text.contains("caf\xE9")) << text.toStdString();
    EXPECT_TRUE(text.contains("12 \x80")) << text.toStdString();
    ASSERT_TRUE(read(kFixtures + "sample.pdf"));
    EXPECT_EQ(properties.docTitle, "Baker's Guide to Sourdough");
    EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
}

TEST_F(DocumentConverters, DocumentsThatCannotBeReadFailAloneWithAReason)
{
    const struct
    {
        const char *file;
        QString reason;
    } cases[] = {
        { "locked.pdf",
            "Error: You have no permission to read text from the PDF file \"" + kFixtures
                + "locked.pdf\"!" },
        { "fake.doc", "Error: " + kFixtures + "fake.doc: " + kFixtures + "fake.doc is not a Word Document." },
        { "fake.docx", "Error: " + kFixtures + "fake.docx: not a ZIP archive" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        log.clear();
        EXPECT_FALSE(read(kFixtures + c.file));
        EXPECT_TRUE(text.isEmpty());
        ASSERT_EQ(log.size(), 1) << log.join('\n').toStdString();
        EXPECT_TRUE(log[0].startsWith(c.reason)) << log[0].toStdString();
    }
    // The next document reads as ever.
    EXPECT_TRUE(read(kFixtures + "sample.pdf"));
}

TEST_F(DocumentConverters, AnOpenFileIsReadFromItsHandleWhateverItsNameLeadsToNow)
{
    // The name leads to another file by now: what is read is the file opened.
    TempDir elsewhere;
    const struct
    {
        const char *file;
        const char *word;
    } cases[] = {
        { "sample.pdf", "quillberry" },
        { "sample.doc", "marzipanic" },
        { "sample.rtf", "zephyrine" },
        { "sample.xls", "plumquartz" },
        { "sample.ppt", "glassowl" },
        { "sample.odt", "thistlecrumb" },
        { "sample.docx", "glimmerwick" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        log.clear();
        const QString named = elsewhere.write(QLatin1String(c.file), "not this one");
        const int fd
            = ::open(QFile::encodeName(kFixtures + c.file).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_TRUE(read(named, false, fd)) << log.join('\n').toStdString();
        ::close(fd);
        EXPECT_TRUE(text.contains(c.word)) << text.toStdString();
        EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
    }
    // A converter's complaint names the document, not the copy it read.
    const QString named = elsewhere.file(QStringLiteral("fake.doc"));
    const int fd
        = ::open(QFile::encodeName(kFixtures + "fake.doc").constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    log.clear();
    EXPECT_FALSE(read(named, false, fd));
    ::close(fd);
    ASSERT_EQ(log.size(), 1) << log.join('\n').toStdString();
    EXPECT_TRUE(log[0].startsWith("Error: " + named + ": " + named + " is not a Word Document."))
        << log[0].toStdString();
    // The copies are gone.
    EXPECT_TRUE(QDir(temp.path()).isEmpty());
}

TEST_F(DocumentConverters, AMissingProgramIsReportedOncePerRun)
{
    // Neither on PATH nor in the tools folder.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", tools.path().toUtf8());
    converterSettings.toolsFolder = tools.path();
    for (int run = 0; run < 2; ++run) {
        converters.reset();
        for (const char *file : { "sample.doc", "sample.pdf", "sample.doc", "sample.pdf" })
            EXPECT_FALSE(read(kFixtures + file, true)) << file;
    }
    qputenv("PATH", path);
    // Two runs, each naming every program once; pdfinfo and pdftotext are both asked.
    const QString antiword = "Error: The program antiword is not installed, so Word (DOC) documents "
                             "cannot be indexed: install the Debian package antiword.";
    EXPECT_EQ(log.count(antiword), 2) << log.join('\n').toStdString();
    EXPECT_EQ(log.filter("The program pdftotext is not installed").size(), 2);
    EXPECT_EQ(log.size(), 6);
    EXPECT_TRUE(log.filter("The program pdfinfo").first().contains("install the Debian package poppler-utils"));
}

TEST_F(DocumentConverters, AConverterIsEndedAfterItsTimeOrWhenIndexingStops)
{
    converterSettings.toolsFolder = tools.path();
    converterSettings.timeLimitSeconds = 1;
    tool("pdf/pdfinfo", "echo 'Title: Slow'\n");
    // A converter that never ends, with a child of its own that would hold the output open.
    tool("pdf/pdftotext", "sleep 60 & sleep 60\n");

    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(read(kFixtures + "sample.pdf"));
    EXPECT_LT(clock.elapsed(), 30000);
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0],
        "Error: " + kFixtures + "sample.pdf: pdftotext did not finish within 1 seconds and was stopped.");

    // Stopping indexing ends it too, without an error line.
    log.clear();
    converterSettings.timeLimitSeconds = 600;
    std::thread stopper([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop = true;
    });
    clock.restart();
    EXPECT_FALSE(read(kFixtures + "sample.pdf"));
    stopper.join();
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
    EXPECT_TRUE(QDir(temp.path()).isEmpty());
}

TEST_F(DocumentConverters, ADocumentNameIsNeverAnOption)
{
    // A relative name that starts with "-" reaches the converter as a path.
    tool("rtf/unrtf", "for a in \"$@\"; do echo \"[$a]\"; done\n");
    converterSettings.toolsFolder = tools.path();
    ProgramConverters own(converterSettings, translator);
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(temp.path()));
    writeFile(temp.file("-t.rtf"), "{\\rtf1 x}");
    ConversionContext context;
    const bool ok = own.ConvertRtfToText("-t.rtf", text, context);
    QDir::setCurrent(current);
    ASSERT_TRUE(ok);
    EXPECT_EQ(text, "[--text]\n[--nopict]\n[./-t.rtf]\n");
}

TEST_F(DocumentConverters, PicturesOfAnRtfFileAreNotWrittenOut)
{
    // unrtf would store each picture as a file in the folder it runs in.
    TempDir work;
    writeFile(temp.file("picture.rtf"),
              "{\\rtf1\\ansi Before {\\pict\\wmetafile8\\picw10\\pich10 0100090000035000} after}");
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    const bool ok = read(temp.file("picture.rtf"));
    QDir::setCurrent(current);
    ASSERT_TRUE(ok) << log.join('\n').toStdString();
    EXPECT_TRUE(text.contains("Before")) << text.toStdString();
    EXPECT_TRUE(QDir(work.path()).isEmpty()) << QDir(work.path()).entryList(QDir::Files).join(' ').toStdString();
}
