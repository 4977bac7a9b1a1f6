#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace vexora {

// Text and document properties of an open document, all UTF-8.
struct OpenDocumentText
{
    QByteArray text; // the document's text, each paragraph, cell or slide line on a line of its own
    QByteArray title; // from the document properties; empty when absent
    QByteArray keywords; // several keywords joined with ", "
    QByteArray description; // the subject, else the description
};

enum class OpenDocumentResult { Ok, NotThatKind, Bomb, Unreadable };

// How far a document from a site may make us go. The defaults are the ones the
// program uses; tests lower them to show a refusal without gigabytes of data.
struct OpenDocumentLimits
{
    qint64 maxEntries = 10000;
    // The entries read may unpack to this much in total, or to
    // unpackedPerFileByte times the file's size when that is more.
    qint64 minUnpackedBytes = 50 * 1024 * 1024;
    qint64 unpackedPerFileByte = 100;
};

// docx, xlsx, pptx, odt, ods, odp, epub (compared in lower case).
bool isOpenDocumentExtension(QStringView extension);

// Reads the document at path as the kind its extension names. At most
// textLimit bytes of text are kept (cut on a whole UTF-8 character); reading
// stops there. NotThatKind: not a ZIP or not that format (error says why);
// Bomb: refused (too many entries, or the entries unpack to far more than the
// file's size allows — the error says which); Unreadable: cannot be opened.
// An entry with malformed XML gives the text read before the fault; only when
// nothing could be read is the document NotThatKind. out is empty unless Ok.
OpenDocumentResult readOpenDocument(const QString &path, QStringView extension, qint64 textLimit,
    OpenDocumentText &out, QString *error, const OpenDocumentLimits &limits = {});
// The same, of the open file fd: read from its start, and left open with its
// file offset moved.
OpenDocumentResult readOpenDocument(int fd, QStringView extension, qint64 textLimit,
    OpenDocumentText &out, QString *error, const OpenDocumentLimits &limits = {});

} // namespace vexora
