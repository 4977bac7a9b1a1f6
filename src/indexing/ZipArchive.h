#pragma once

#include "indexing/OpenDocument.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

struct zip;
struct zip_file;

namespace vexora {

// True for an entry name that may be opened: not empty, no NUL, no leading
// "/" or "\", and no ".." between separators.
bool isSafeEntryName(QByteArrayView name);

// A ZIP archive from a site, read under a budget: every entry read counts its
// unpacked bytes against one total for the whole file, whatever the entry
// declares, so a small file cannot unpack to gigabytes.
class ZipArchive
{
public:
    explicit ZipArchive(const OpenDocumentLimits &limits);
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    // Unreadable when the file cannot be opened, NotThatKind when it is no ZIP
    // archive, Bomb when it holds more entries than allowed.
    OpenDocumentResult open(const QString &path, QString *error);
    // The same, of the open file fd, read from its start; fd stays the
    // caller's, and its file offset moves.
    OpenDocumentResult open(int fd, QString *error);

    bool contains(const QByteArray &name) const;
    QByteArrayList entryNames() const;
    // A short entry whole (the mimetype); null when missing, unreadable or
    // longer than maxBytes.
    QByteArray readSmall(const QByteArray &name, qint64 maxBytes);

    // Set once an entry declared or unpacked more than the budget left.
    bool bombed() const { return !m_bombReason.isEmpty(); }
    QString bombReason() const { return m_bombReason; }

private:
    friend class ZipEntryStream;
    qint64 index(const QByteArray &name) const;
    // Counts unpacked bytes; false (and bombed) once the budget is spent.
    bool charge(const QByteArray &name, qint64 bytes);
    bool chargeDeclared(const QByteArray &name, qint64 declared);

    OpenDocumentLimits m_limits;
    zip *m_zip = nullptr;
    qint64 m_budget = 0;
    qint64 m_unpacked = 0;
    QString m_bombReason;
};

// One entry unpacked a chunk at a time, so a reader that has enough stops the
// unpacking too.
class ZipEntryStream
{
public:
    ZipEntryStream(ZipArchive &archive, const QByteArray &name);
    ~ZipEntryStream();
    ZipEntryStream(const ZipEntryStream &) = delete;
    ZipEntryStream &operator=(const ZipEntryStream &) = delete;

    bool isOpen() const { return m_file != nullptr; }
    // Why the entry could not be opened or read on; empty when all is well or
    // when the archive's budget stopped it (see ZipArchive::bombed).
    QString problem() const { return m_problem; }
    // The next bytes; empty at the end, on an error or once the budget is spent.
    QByteArray read();

private:
    ZipArchive &m_archive;
    QByteArray m_name;
    zip_file *m_file = nullptr;
    QString m_problem;
};

} // namespace vexora
