/*
 * Reads and writes the two drop-down history files and shapes the text typed into those
 * drop-downs. Each file holds a reserved 32-bit word, then the selected position, then (in the
 * address file only) the check box state, then the entry list. Reader walks the loaded bytes with
 * a position that only moves forward and fails rather than read past the end. readList and
 * writeList encode the list's count and each entry's length in the widening form the constants
 * describe. readHistory and writeHistory share one layout switched by withCheckBox, which the four
 * public functions fix per file, so a file has to be read with the flag it was written with.
 */
#include "app/AddressHistory.h"

#include "app/IndexingController.h"
#include "platform/Translator.h"
#include "util/UrlCredentials.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

namespace vexora {

namespace {

// Both files hold little-endian integers; a 16-bit count or length of all ones
// says that a 32-bit one follows, and a length byte 0xFF that a 16-bit one follows.
constexpr quint8 kWideLength = 0xFF;
constexpr quint16 kLongValue = 0xFFFF;

// Keeps a reference to the bytes, so the array must outlive the reader, as the local array in
// readHistory does. Every read checks left() first and leaves the position unchanged when it
// fails.
class Reader
{
public:
    explicit Reader(const QByteArray &bytes)
        : m_bytes(bytes)
    { }

    qsizetype left() const { return m_bytes.size() - m_pos; }

    // Reads sizeof(T) bytes as little-endian: the bytes 2C 01 read as a quint16 give 300.
    template <typename T> bool get(T &value)
    {
        if (left() < qsizetype(sizeof(T)))
            return false;
        value = qFromLittleEndian<T>(m_bytes.constData() + m_pos);
        m_pos += sizeof(T);
        return true;
    }

    bool take(quint32 length, QByteArray &text)
    {
        // Both sides are widened to 64 bits so that a 32-bit length near 4 GiB is compared against
        // the remaining bytes without wrapping.
        if (quint64(length) > quint64(left()))
            return false;
        text = m_bytes.mid(m_pos, length);
        m_pos += length;
        return true;
    }

private:
    const QByteArray &m_bytes;
    qsizetype m_pos = 0;
};

// Appends value as sizeof(T) little-endian bytes, the mirror of Reader::get.
template <typename T> void put(QByteArray &out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian<T>(value, bytes);
    out.append(bytes, sizeof(T));
}

// Any short read returns false with entries possibly half filled; readHistory then discards the
// whole history.
bool readList(Reader &in, QByteArrayList &entries)
{
    quint16 shortCount = 0;
    if (!in.get(shortCount))
        return false;
    quint32 count = shortCount;
    // The bytes FF FF 03 00 00 00 give a count of 3, while FF FF with nothing after it fails.
    if (shortCount == kLongValue && !in.get(count))
        return false;
    // Every entry takes at least its length byte: a larger count is damage, and
    // nothing is reserved for it.
    if (quint64(count) > quint64(in.left()))
        return false;
    entries.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        quint8 shortLength = 0;
        if (!in.get(shortLength))
            return false;
        quint32 length = shortLength;
        // A length byte 05 gives 5; FF followed by 2C 01 gives 300; FF, then FF FF, then four more
        // bytes gives a 32-bit length.
        if (shortLength == kWideLength) {
            quint16 wideLength = 0;
            if (!in.get(wideLength))
                return false;
            length = wideLength;
            if (wideLength == kLongValue && !in.get(length))
                return false;
        }
        QByteArray text;
        // A final entry cut short fails the whole read rather than keeping a partial list.
        if (!in.take(length, text))
            return false;
        entries.append(text);
    }
    return true;
}

void writeList(QByteArray &out, const QByteArrayList &entries)
{
    const auto count = quint32(entries.size());
    // Counts 0 to 65534 fit in two bytes. 65535 would read back as the marker, so it and every
    // larger count go out as the marker plus a 32-bit value.
    if (count < kLongValue) {
        put<quint16>(out, quint16(count));
    } else {
        put<quint16>(out, kLongValue);
        put<quint32>(out, count);
    }
    for (const QByteArray &text : entries) {
        const auto length = quint32(text.size());
        // Lengths 0 to 254 take one byte, lengths 255 to 65533 take the three-byte form, and 65534
        // and up take the seven-byte form. For example, a 10-byte entry is preceded by 0A and a
        // 300-byte one by FF 2C 01.
        if (length < kWideLength) {
            put<quint8>(out, quint8(length));
        } else if (length < kLongValue - 1u) {
            put<quint8>(out, kWideLength);
            put<quint16>(out, quint16(length));
        } else {
            put<quint8>(out, kWideLength);
            put<quint16>(out, kLongValue);
            put<quint32>(out, length);
        }
        out.append(text);
    }
}

// A file that cannot be opened or that ends early gives a default history (selected -1, no
// entries). The reserved word is read only to step past it, and any bytes after the list are
// ignored.
AddressHistory readHistory(const QString &path, bool withCheckBox)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    Reader in(bytes);
    quint32 reserved = 0;
    quint32 selected = 0;
    quint32 checkRootLinks = 0;
    AddressHistory history;
    if (!in.get(reserved) || !in.get(selected) || (withCheckBox && !in.get(checkRootLinks))
        || !readList(in, history.entries))
        return {};
    // writeHistory stores selected as a qint32, so -1 is saved as FF FF FF FF and the cast turns
    // it back into -1.
    history.selected = qint32(selected);
    history.checkRootLinks = qint32(checkRootLinks);
    return history;
}

bool writeHistory(
    const QString &path, const AddressHistory &history, bool withCheckBox, QString *error)
{
    // The whole file is encoded in memory before the disk is touched.
    QByteArray bytes;
    put<quint32>(bytes, 0); // reserved
    put<qint32>(bytes, history.selected);
    if (withCheckBox)
        put<qint32>(bytes, history.checkRootLinks);
    writeList(bytes, history.entries);

    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder already exists, so only a folder that could not be
    // created fails here.
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("Create directory '%1' failure!").arg(folder));
    // QSaveFile writes to a temporary file and replaces path only in commit(), so any failure
    // before that leaves the previous file in place.
    QSaveFile file(path);
    // commit() does not notice a failure to flush its buffer, so flush first.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()
        || !file.commit())
        return fail(file.errorString());
    return true;
}

} // namespace

AddressHistory readFolderHistory(const QString &path)
{
    return readHistory(path, false);
}

AddressHistory readAddressHistory(const QString &path)
{
    return readHistory(path, true);
}

bool writeFolderHistory(const QString &path, const AddressHistory &history, QString *error)
{
    return writeHistory(path, history, false, error);
}

bool writeAddressHistory(const QString &path, const AddressHistory &history, QString *error)
{
    return writeHistory(path, history, true, error);
}

QByteArray NormalizeWebAddress(const QByteArray &text)
{
    QByteArray address = text;
    qsizetype scheme = address.indexOf("://");
    if (scheme < 0) {
        address.prepend("http://");
        scheme = 4;
    }
    const QByteArray afterScheme = address.mid(scheme + 3);
    if (!address.endsWith('/') && !address.endsWith('\\') && !afterScheme.contains('/')
        && !afterScheme.contains('\\'))
        address.append('/');
    return address;
}

// isLocalPath decides which case applies; a local path is returned byte for byte with no slash
// added.
QByteArray NormalizeFolderOrAddress(const QByteArray &text)
{
    return isLocalPath(text) ? text : NormalizeWebAddress(text);
}

QString CredentialsRefused(const Translator &translator, const QByteArray &address)
{
    // The address goes through WithoutUrlCredentials first, so the refusal itself does not echo
    // the user name or password.
    return translator
        .Translate("A user name or password does not belong in the web address %1: it would be "
                   "published with the search engine. Give them on the Login page (Index > Login) "
                   "instead.")
        .arg(QString::fromUtf8(WithoutUrlCredentials(address)));
}

void rememberEntry(AddressHistory &history, const QByteArray &entry)
{
    // removeAll drops every earlier copy, so the entry appears once; selected 0 then points at it
    // in its new top position.
    history.entries.removeAll(entry);
    history.entries.prepend(entry);
    history.selected = 0;
}

} // namespace vexora
