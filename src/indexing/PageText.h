#pragma once

#include "platform/CharsetTable.h"
#include "platform/CodePage.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace vexora {

class Translator;

// How a resource is read, decided from its extension.
enum DocumentType : int {
    NoExtension = -1, // no usable extension: the caller decides
    HtmlPage = 0, // title, meta tags, body text
    TextDocument = 1, // plain text, or a document converted to text
    MediaFile = 2, // not read; its file name is the title
    NotIndexed = 3, // extension not listed: skipped
};

inline constexpr char kDefaultHtmlFileType[]
    = "htm,html,shtm,shtml,asp,aspx,php,php2,php3,stm,cfm,cfml,xhtml,phtml,xml,htt,htx,pvx,jsp";
inline constexpr char kDefaultTextFileType[]
    = "doc,pdf,xls,ppt,rtf,txt,c,cpp,h,docx,xlsx,pptx,odt,ods,odp,epub";
// The list of earlier versions, which had no open document formats.
inline constexpr char kEarlierDefaultTextFileType[] = "doc,pdf,xls,ppt,rtf,txt,c,cpp,h";
inline constexpr char kDefaultMultimediaType[] = "mp3,rm,wmv,mpg,midi,wav,avi,asf,gif,jpg,bmp,ico";
// What one document contributes at most unless a kilobyte limit is set.
inline constexpr qint64 kMaxDocumentBytes = 400000;

// The project options (and the temporary folder) that text extraction reads.
struct PageTextSettings
{
    QByteArray HtmlFileType = kDefaultHtmlFileType;
    QByteArray TextFileType = kDefaultTextFileType;
    QByteArray MultimediaType = kDefaultMultimediaType;
    int IndexLargeFileRestrict = 0;
    int IndexLargeFileRestrictKB = 10;
    int GetDocProperty = 1;
    int RespectRobotsMeta = 1;
    int ScriptType = 0; // 0 JavaScript, 1 ASP, 2 PHP
    int SelCodePage = kUtf8CharsetRow;
    QString TempDir; // where converted PDF text is written
};

// The fields of one page as the page wrote them, with double quotes, dollar
// signs and control characters blanked and whitespace folded. They are not
// escaped: the builder writes them through the writer of each language.
struct ExtractedPage
{
    QByteArray title;
    QByteArray keywords;
    QByteArray description;
    QByteArray linkDescription;
    QByteArray bodyText;
};

// Title, keywords and description that a text document brings along (file name,
// PDF properties); each non-empty one replaces the parsed field.
struct DocumentProperties
{
    QByteArray docTitle;
    QByteArray docKeywords;
    QByteArray docDescription;
};

// The outcome of ClassifyFileName and ClassifyUrl; ok is false only for an empty URL.
struct ClassifiedName
{
    bool ok = true;
    QByteArray extension;
    DocumentType type = NotIndexed;
};

struct MetaTag
{
    bool found = false;
    QByteArray name; // lower case
    QByteArray content;
};

// What a conversion needs of the caller: the flag that stops it (the user
// stopped indexing), the most text it should bring, and where its error lines
// go (the text without the "Error: " prefix).
struct ConversionContext
{
    const std::atomic<bool> *stop = nullptr;
    qint64 textLimit = -1;
    std::function<void(const QString &)> reportError;
    // The document's own path when the file converted is a copy of it: the
    // messages name the document, not the copy.
    QString documentPath;
};

// The external programs that turn documents into text. Each reports its own
// failures through the context and returns false.
class DocumentConverter
{
public:
    virtual ~DocumentConverter() = default;
    // Writes the PDF's text into textFile, as UTF-8.
    virtual bool ConvertPdfToText(const QString &pdfPath, const QString &textFile,
                                  const ConversionContext &context) = 0;
    // Sets the properties the PDF names and leaves the others as they are;
    // copyAllowed turns false when the PDF's owner forbids copying its text.
    virtual bool GetPdfInfo(const QString &pdfPath, DocumentProperties &properties, bool &copyAllowed,
                            const ConversionContext &context) = 0;
    // The text, in the project's character set.
    virtual bool ConvertRtfToText(const QString &path, QByteArray &text, const ConversionContext &context) = 0;
    virtual bool ConvertDocToText(const QString &path, QByteArray &text, const ConversionContext &context) = 0;
    virtual bool ConvertXlsToText(const QString &path, QByteArray &text, const ConversionContext &context) = 0;
    virtual bool ConvertPptToText(const QString &path, QByteArray &text, const ConversionContext &context) = 0;
};

// Deletes every block from an opening to the next closing marker (exact
// bytes); an opening marker without a closing one stays.
void RemoveMarkedBlocks(QByteArray &text, QByteArrayView open, QByteArrayView close);
// Deletes every "<noindex>" ... "</noindex>" block (lower case markers only).
void RemoveNoIndexBlocks(QByteArray &text);
// Trims whitespace at both ends and folds every inner run into one space.
QByteArray FoldWhitespace(QByteArrayView text);

// Classification and parsing of one project's documents, in its character set.
class PageText
{
public:
    explicit PageText(PageTextSettings settings);

    const PageTextSettings &settings() const { return m_settings; }
    const CodePage &codePage() const { return m_codePage; }

    DocumentType ClassifyExtension(QByteArrayView extension) const;
    // By the text after the last dot of a name or path; NoExtension without a dot.
    ClassifiedName ClassifyFileName(const QString &fileName) const;
    ClassifiedName ClassifyUrl(QByteArrayView url) const;

    // False only for an empty source; the title then is the default title.
    bool ParsePage(const QByteArray &source, DocumentType type, const QByteArray &defaultTitle,
        ExtractedPage &page) const;
    // The name and content attributes of one meta tag (the text after "<meta").
    MetaTag ParseMetaTag(QByteArrayView tagText) const;
    // Keeps only what stands before the first "<body", in any letter case.
    bool CutBeforeBody(QByteArray &text) const;

    // A file name or path in the project's character set.
    QByteArray toProjectText(const QString &text) const;

private:
    void scanHtml(const QByteArray &source, ExtractedPage &page, bool &robots) const;
    void applyMetaTag(QByteArrayView tagText, ExtractedPage &page, bool &robots) const;

    PageTextSettings m_settings;
    CodePage m_codePage;
    QByteArrayList m_typeLists[3]; // trimmed, lower-cased items per DocumentType 0..2
};

// Whether a document of this (lower-case) extension is read through a
// converter or as an open-format archive rather than as text.
bool IsConvertedDocumentExtension(QStringView extension);

// Reads a document from disk, through a converter for PDF, RTF, DOC, XLS and PPT.
class DocumentReader
{
public:
    // outputLog receives whole log lines; converter may be null, and then the
    // documents that need one fail.
    DocumentReader(const PageText &pageText, DocumentConverter *converter,
        const Translator &translator, std::function<void(const QString &)> outputLog);

    // How one read is run: a conversion under way ends when *stop turns true;
    // with errorLines, the error lines of this read are collected there
    // (for the caller to log in order) instead of being logged at once.
    struct Control
    {
        const std::atomic<bool> *stop = nullptr;
        QStringList *errorLines = nullptr;
        // The document's own name, which gives its default title, when the
        // file it was saved in has another one (a download); empty: the file's.
        QString documentName;
        // The file, opened by the caller: everything is read from this handle
        // (converters read a copy of it) and the path only names it; -1: the
        // file at the path.
        int fd = -1;
    };

    // False when the file does not exist, cannot be read or a converter failed.
    // Safe to call from several threads at once.
    bool ReadDocumentText(const QString &path, DocumentType type, int indexStrategy,
        QByteArray &text, DocumentProperties &properties, const Control &control) const;
    bool ReadDocumentText(const QString &path, DocumentType type, int indexStrategy,
        QByteArray &text, DocumentProperties &properties) const
    {
        return ReadDocumentText(path, type, indexStrategy, text, properties, Control());
    }

private:
    // The file at path, or the open file fd when it is not -1.
    bool readFile(const QString &path, int fd, QByteArray &text, const Control &control) const;
    qint64 byteLimit() const;
    void reportError(const QString &message, const Control &control) const;

    const PageText &m_pageText;
    DocumentConverter *m_converter;
    const Translator &m_translator;
    std::function<void(const QString &)> m_outputLog;
};

} // namespace vexora
