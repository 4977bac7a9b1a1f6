/*
 * Keeps an INI file as a vector of lines (section headers, key=value entries and other text kept
 * as it was), so a load, edit and save keeps comments and order. Sections and keys are matched
 * without regard to case. A section reaches from its header to the next header, and the first
 * matching section or entry wins. Writes change only the vector; save() and saveAs() build the
 * bytes with toBytes() and replace the file through QSaveFile only when its bytes or rights
 * differ.
 */
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vexora {

namespace {

bool equalsNoCase(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && qstrnicmp(a.data(), a.size(), b.data(), b.size()) == 0;
}

QByteArray oneLine(QByteArrayView text)
{
    // Carriage returns and line feeds become spaces, so a written name or value cannot split into
    // extra lines or start a new section: "a\nb" becomes "a b".
    QByteArray out = text.toByteArray();
    out.replace('\r', ' ');
    out.replace('\n', ' ');
    return out;
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

IniFile IniFile::load(const QString &path)
{
    // No name (no language file chosen, say) is an empty file, without the
    // warning Qt prints for opening it.
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return IniFile(path);
    return fromBytes(file.readAll(), path);
}

IniFile IniFile::fromBytes(const QByteArray &bytes, QString path)
{
    IniFile ini(std::move(path));
    const QByteArrayList lines = bytes.split('\n');
    // A final newline leaves an empty last piece, which is skipped: "a=1\n" gives one line, and
    // "a=1\n\n" gives two.
    const qsizetype count = bytes.endsWith('\n') ? lines.size() - 1 : lines.size();
    for (qsizetype i = 0; i < count; ++i) {
        QByteArray raw = lines[i];
        if (raw.endsWith('\r'))
            raw.chop(1);
        // Text after a NUL byte is invisible to the classic C-string readers.
        if (const qsizetype nul = raw.indexOf('\0'); nul >= 0)
            raw.truncate(nul);
        Line line;
        const QByteArray trimmed = raw.trimmed();
        if (trimmed.startsWith('[')) {
            const qsizetype close = trimmed.indexOf(']');
            line.kind = Line::Section;
            // "[ Main ]" gives "Main", and "[Main" with no closing bracket also gives "Main"; any
            // text after "]" is dropped and not written back.
            line.name = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
        } else if (const qsizetype eq = raw.indexOf('=');
                   eq >= 0 && !trimmed.startsWith(';')) {
            line.kind = Line::Entry;
            line.name = raw.left(eq).trimmed();
            line.value = raw.mid(eq + 1).trimmed();
        } else {
            // Kept as read, without "\r" and cut at any NUL, and written back the same way.
            line.raw = raw;
        }
        ini.m_lines.push_back(std::move(line));
    }
    return ini;
}

int IniFile::findSection(QByteArrayView section) const
{
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].kind == Line::Section && equalsNoCase(m_lines[i].name, section))
            return int(i);
    return -1;
}

int IniFile::sectionEnd(int sectionLine) const
{
    size_t i = size_t(sectionLine) + 1;
    // Ends at the next header or at the end; entries above the first header belong to no section
    // and cannot be read.
    while (i < m_lines.size() && m_lines[i].kind != Line::Section)
        ++i;
    return int(i);
}

int IniFile::findEntry(int sectionLine, QByteArrayView key) const
{
    const int end = sectionEnd(sectionLine);
    // With duplicate keys the first one in the section is used.
    for (int i = sectionLine + 1; i < end; ++i)
        if (m_lines[i].kind == Line::Entry && equalsNoCase(m_lines[i].name, key))
            return i;
    return -1;
}

bool IniFile::hasSection(QByteArrayView section) const
{
    return findSection(section) >= 0;
}

bool IniFile::hasKey(QByteArrayView section, QByteArrayView key) const
{
    const int s = findSection(section);
    return s >= 0 && findEntry(s, key) >= 0;
}

QByteArrayList IniFile::keys(QByteArrayView section) const
{
    QByteArrayList out;
    const int s = findSection(section);
    if (s < 0)
        return out;
    const int end = sectionEnd(s);
    for (int i = s + 1; i < end; ++i)
        if (m_lines[i].kind == Line::Entry)
            out.append(m_lines[i].name);
    return out;
}

QByteArray IniFile::readString(QByteArrayView section, QByteArrayView key, const QByteArray &def,
                               int bufferSize) const
{
    QByteArray value = def;
    const int s = findSection(section);
    const int e = s < 0 ? -1 : findEntry(s, key);
    if (e >= 0) {
        value = m_lines[e].value;
        // Quotes are stripped only when they are at both ends; a lone '"' stays as it is.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
    }
    // Mirrors a fixed buffer holding a terminating NUL: bufferSize 4 turns "hello" into "hel". The
    // default is cut the same way, and 0 or less means no limit.
    if (bufferSize > 0 && value.size() > bufferSize - 1)
        value.truncate(bufferSize - 1);
    return value;
}

int parseProfileInt(QByteArrayView text, int def)
{
    // Only empty text gives def: "12abc" gives 12, while "abc" and "-" give 0.
    if (text.isEmpty())
        return def;
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        ++i;
    }
    quint32 value = 0; // wraps like the 32-bit read it mirrors
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10u + quint32(text[i] - '0');
    return negative ? int(0u - value) : int(value);
}

int IniFile::readInt(QByteArrayView section, QByteArrayView key, int def) const
{
    // A missing key gives def; a present but empty value also gives def through parseProfileInt.
    if (!hasKey(section, key))
        return def;
    return parseProfileInt(readString(section, key), def);
}

void IniFile::writeString(QByteArrayView section, QByteArrayView key, QByteArrayView value)
{
    int s = findSection(section);
    // A new section is appended at the end of the file.
    if (s < 0) {
        Line header;
        header.kind = Line::Section;
        header.name = oneLine(section);
        m_lines.push_back(std::move(header));
        s = int(m_lines.size()) - 1;
    }
    Line entry;
    entry.kind = Line::Entry;
    entry.name = oneLine(key);
    entry.value = oneLine(value);
    const int e = findEntry(s, key);
    if (e >= 0) {
        // Replacing the entry in place keeps its position and the surrounding comments.
        m_lines[e] = std::move(entry);
        return;
    }
    // Append after the section's last entry, before any trailing blank lines.
    int at = sectionEnd(s);
    // With a header at 0, entries at 1 and 2, a blank line at 3 and the next header at 4, the
    // entry goes in at 3, before the blank line.
    while (at > s + 1 && m_lines[at - 1].kind == Line::Other && m_lines[at - 1].raw.trimmed().isEmpty())
        --at;
    m_lines.insert(m_lines.begin() + at, std::move(entry));
}

void IniFile::writeInt(QByteArrayView section, QByteArrayView key, int value)
{
    writeString(section, key, QByteArray::number(value));
}

void IniFile::removeKey(QByteArrayView section, QByteArrayView key)
{
    const int s = findSection(section);
    const int e = s < 0 ? -1 : findEntry(s, key);
    // Only the first matching entry is removed, and the section header stays even when it is left
    // empty.
    if (e >= 0)
        m_lines.erase(m_lines.begin() + e);
}

QByteArray IniFile::toBytes() const
{
    QByteArray out;
    // Each line ends in "\n", so "\r\n" files are saved with "\n", and "key = v" is written as
    // "key=v".
    for (const Line &line : m_lines) {
        switch (line.kind) {
        case Line::Section:
            out += '[' + line.name + "]\n";
            break;
        case Line::Entry:
            out += line.name + '=' + line.value + '\n';
            break;
        case Line::Other:
            out += line.raw + '\n';
            break;
        }
    }
    return out;
}

bool IniFile::save(QString *error, QFileDevice::Permissions permissions) const
{
    return saveAs(m_path, error, permissions);
}

bool IniFile::saveAs(const QString &path, QString *error, QFileDevice::Permissions permissions) const
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QFileInfo info(path);
    const QByteArray bytes = toBytes();
    // A file that already holds these bytes with these rights is left as it
    // is: an unattended run saves its files every time, mostly unchanged.
    constexpr QFileDevice::Permissions kModeBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
            | QFileDevice::ExeOther;
    // The User flags are left out of the comparison, because QFileInfo adds them for the current
    // user while the requested rights may lack them.
    if (info.isFile() && info.size() == bytes.size()
        && (info.permissions() & kModeBits) == (permissions & kModeBits)) {
        QFile current(path);
        if (current.open(QIODevice::ReadOnly) && current.readAll() == bytes)
            return true;
    }
    if (!QDir().mkpath(info.absolutePath()))
        return fail(QStringLiteral("Create directory '%1' failure!").arg(info.absolutePath()));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    // The rights are set on the temporary file, which becomes the target at commit().
    file.setPermissions(permissions);
    // commit() does not notice a buffered write that fails, as on a full disk:
    // the flush does, and the old file then stays as it was.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return fail(file.errorString());
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

} // namespace vexora
