/*
 * Reads entries of a ZIP archive through libzip while guarding against archives that unpack to far
 * more than their size. ZipArchive::open checks the file, sets an entry-count limit and an
 * unpacked-byte budget from the file's size. ZipEntryStream then pulls one entry in chunks,
 * charging each chunk to the archive's shared running total. Once an entry exceeds the budget, the
 * archive records a bomb reason and further reads through it return nothing. readSmall is the
 * whole-entry shortcut built on a stream.
 */
#include "indexing/ZipArchive.h"

#include <QFile>

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexora {

namespace {

// Size of each buffer read() asks libzip to fill; a chunk is truncated to what was actually read.
constexpr qint64 kChunkBytes = 64 * 1024;

QString entryText(const QByteArray &name)
{
    return QString::fromUtf8(name);
}

} // namespace

// Rejects names that could reach outside an extraction folder: empty, holding a NUL, absolute, or
// with any ".." component. For example, "a/../b" is refused while "a/..b" passes.
bool isSafeEntryName(QByteArrayView name)
{
    if (name.isEmpty() || name.contains('\0') || name.front() == '/' || name.front() == '\\')
        return false;
    qsizetype start = 0;
    // Running to i == size treats the end of the name as a final separator, so a trailing ".." is
    // caught too.
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/' || name[i] == '\\') {
            if (name.sliced(start, i - start) == "..")
                return false;
            start = i + 1;
        }
    }
    return true;
}

ZipArchive::ZipArchive(const OpenDocumentLimits &limits)
    : m_limits(limits)
{ }

ZipArchive::~ZipArchive()
{
    if (m_zip)
        zip_discard(m_zip);
}

OpenDocumentResult ZipArchive::open(const QString &path, QString *error)
{
    // Opened here first so that a missing or unreadable file is told apart
    // from one that is not an archive.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return OpenDocumentResult::Unreadable;
    }
    const OpenDocumentResult result = open(fd, error);
    ::close(fd);
    return result;
}

// Returns Unreadable for I/O failures and NotThatKind when the bytes are not a ZIP. It returns
// Bomb on too many entries, and Ok after setting m_budget. The caller keeps ownership of fd.
OpenDocumentResult ZipArchive::open(int fd, QString *error)
{
    auto fail = [error](OpenDocumentResult result, const QString &why) {
        if (error)
            *error = why;
        return result;
    };
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return fail(OpenDocumentResult::Unreadable, QString::fromLocal8Bit(std::strerror(errno)));
    const qint64 size = info.st_size;

    // libzip reads through a stream of its own over a second handle of the
    // same open file, at offsets it sets itself.
    zip_error_t zipError;
    zip_error_init(&zipError);
    // libzip gets a duplicate descriptor, so the caller may close fd once this returns.
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    FILE *stream = own >= 0 ? ::fdopen(own, "rb") : nullptr;
    if (!stream) {
        const int code = errno;
        if (own >= 0)
            ::close(own);
        zip_error_fini(&zipError);
        return fail(OpenDocumentResult::Unreadable, QString::fromLocal8Bit(std::strerror(code)));
    }
    // Once the source exists, freeing it also closes the stream, so each failure path releases
    // exactly one of them.
    zip_source_t *source = zip_source_filep_create(stream, 0, -1, &zipError);
    if (!source)
        std::fclose(stream);
    else if (!(m_zip = zip_open_from_source(source, ZIP_RDONLY, &zipError)))
        zip_source_free(source);
    if (!m_zip) {
        const int code = zip_error_code_zip(&zipError);
        const QString why = QString::fromUtf8(zip_error_strerror(&zipError));
        zip_error_fini(&zipError);
        // Errors of access or memory mean the file could not be read. Any other libzip error is
        // taken as "not an archive".
        if (code == ZIP_ER_OPEN || code == ZIP_ER_READ || code == ZIP_ER_SEEK
            || code == ZIP_ER_MEMORY)
            return fail(OpenDocumentResult::Unreadable, why);
        return fail(
            OpenDocumentResult::NotThatKind, QStringLiteral("not a ZIP archive (%1)").arg(why));
    }
    zip_error_fini(&zipError);

    const zip_int64_t entries = zip_get_num_entries(m_zip, 0);
    if (entries > m_limits.maxEntries) {
        return fail(OpenDocumentResult::Bomb,
            QStringLiteral("the archive holds %1 entries, more than %2")
                .arg(entries)
                .arg(m_limits.maxEntries));
    }
    const qint64 maxSize = std::numeric_limits<qint64>::max();
    // Budget is file size times unpackedPerFileByte, clamped to qint64's maximum instead of
    // overflowing. For example, a 1000-byte file with a factor of 100 allows 100000 bytes, or
    // minUnpackedBytes if that is larger.
    const qint64 bySize
        = m_limits.unpackedPerFileByte > 0 && size > maxSize / m_limits.unpackedPerFileByte
        ? maxSize
        : size * m_limits.unpackedPerFileByte;
    m_budget = qMax(m_limits.minUnpackedBytes, bySize);
    return OpenDocumentResult::Ok;
}

qint64 ZipArchive::index(const QByteArray &name) const
{
    // Unsafe names are never looked up. Both they and absent entries give -1.
    if (!m_zip || !isSafeEntryName(name))
        return -1;
    return zip_name_locate(m_zip, name.constData(), 0);
}

bool ZipArchive::contains(const QByteArray &name) const
{
    return index(name) >= 0;
}

QByteArrayList ZipArchive::entryNames() const
{
    QByteArrayList names;
    const zip_int64_t entries = m_zip ? zip_get_num_entries(m_zip, 0) : 0;
    for (zip_int64_t i = 0; i < entries; ++i) {
        if (const char *name = zip_get_name(m_zip, zip_uint64_t(i), 0))
            names.append(QByteArray(name));
    }
    return names;
}

// Returns a null array on a missing or failed entry, when the entry exceeds maxBytes, or when the
// budget is exceeded. A present but empty entry gives a non-null empty array, so callers can tell
// it from failure.
QByteArray ZipArchive::readSmall(const QByteArray &name, qint64 maxBytes)
{
    ZipEntryStream stream(*this, name);
    QByteArray data;
    if (!stream.isOpen())
        return data;
    for (QByteArray chunk = stream.read(); !chunk.isEmpty(); chunk = stream.read()) {
        data += chunk;
        if (data.size() > maxBytes)
            return QByteArray();
    }
    if (!stream.problem().isEmpty() || bombed())
        return QByteArray();
    return data.isNull() ? QByteArray("") : data;
}

bool ZipArchive::chargeDeclared(const QByteArray &name, qint64 declared)
{
    if (bombed())
        return false;
    // Compared against the remaining budget instead of adding, so a huge declared size cannot
    // overflow m_unpacked. Nothing is charged here.
    if (declared > m_budget - m_unpacked) {
        m_bombReason = QStringLiteral("%1 declares %2 bytes unpacked, more than the %3 bytes "
                                      "this file may unpack to")
                           .arg(entryText(name))
                           .arg(declared)
                           .arg(m_budget);
        return false;
    }
    return true;
}

bool ZipArchive::charge(const QByteArray &name, qint64 bytes)
{
    if (bombed())
        return false;
    // Only bytes actually unpacked count toward the budget, whatever the entry declared.
    m_unpacked += bytes;
    if (m_unpacked > m_budget) {
        m_bombReason
            = QStringLiteral("%1 unpacks to more than the %2 bytes this file may unpack to")
                  .arg(entryText(name))
                  .arg(m_budget);
        return false;
    }
    return true;
}

ZipEntryStream::ZipEntryStream(ZipArchive &archive, const QByteArray &name)
    : m_archive(archive)
    , m_name(name)
{
    const qint64 index = archive.index(name);
    if (index < 0) {
        m_problem = QStringLiteral("%1 is missing").arg(entryText(name));
        return;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The declared size only refuses early; read() counts what really comes out.
    if (zip_stat_index(archive.m_zip, zip_uint64_t(index), 0, &stat) == 0
        && (stat.valid & ZIP_STAT_SIZE)
        && !archive.chargeDeclared(
            name, qint64(qMin<zip_uint64_t>(stat.size, std::numeric_limits<qint64>::max()))))
        return;
    m_file = zip_fopen_index(archive.m_zip, zip_uint64_t(index), 0);
    if (!m_file) {
        m_problem = QStringLiteral("%1 cannot be unpacked (%2)")
                        .arg(entryText(name), QString::fromUtf8(zip_strerror(archive.m_zip)));
    }
}

ZipEntryStream::~ZipEntryStream()
{
    if (m_file)
        zip_fclose(m_file);
}

// Returns the next chunk, or an empty array at the end of the entry, on error, or after the budget
// is exceeded. A read error is recorded in problem().
QByteArray ZipEntryStream::read()
{
    if (!m_file || !m_problem.isEmpty() || m_archive.bombed())
        return QByteArray();
    QByteArray chunk(kChunkBytes, Qt::Uninitialized);
    const zip_int64_t got = zip_fread(m_file, chunk.data(), zip_uint64_t(chunk.size()));
    if (got < 0) {
        m_problem = QStringLiteral("%1 cannot be unpacked (%2)")
                        .arg(entryText(m_name), QString::fromUtf8(zip_file_strerror(m_file)));
        return QByteArray();
    }
    // The chunk is charged before it is returned, so the chunk that crosses the budget is dropped.
    if (got == 0 || !m_archive.charge(m_name, got))
        return QByteArray();
    chunk.truncate(qsizetype(got));
    return chunk;
}

} // namespace vexora
