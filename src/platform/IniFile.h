#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QFileDevice>
#include <QString>

#include <vector>

namespace vexora {

// An INI ("private profile") file held in memory. Reading follows the classic
// private-profile rules: sections and keys compare without regard to ASCII case,
// blanks around keys and values are dropped, one pair of enclosing double quotes
// is dropped, integers are read from their leading digits. Writing updates a key
// where it stands and keeps every other line of the file; save() replaces the
// file atomically.
class IniFile
{
public:
    static constexpr int kTextBuffer = 65535;

    IniFile() = default;
    explicit IniFile(QString path);

    // Reads the file; a missing or unreadable file gives an empty document.
    static IniFile load(const QString &path);
    static IniFile fromBytes(const QByteArray &bytes, QString path = {});

    const QString &path() const { return m_path; }

    // The value, or def when the key is missing; at most bufferSize - 1 bytes.
    QByteArray readString(QByteArrayView section, QByteArrayView key, const QByteArray &def = {},
                          int bufferSize = kTextBuffer) const;
    // Leading (signed) decimal digits; def when the key is missing or empty, 0
    // when the value does not start with a number.
    int readInt(QByteArrayView section, QByteArrayView key, int def) const;
    bool hasKey(QByteArrayView section, QByteArrayView key) const;
    bool hasSection(QByteArrayView section) const;
    QByteArrayList keys(QByteArrayView section) const;

    void writeString(QByteArrayView section, QByteArrayView key, QByteArrayView value);
    void writeInt(QByteArrayView section, QByteArrayView key, int value);
    void removeKey(QByteArrayView section, QByteArrayView key);

    QByteArray toBytes() const;
    // Writes through a temporary file and a rename, so a failed save never leaves
    // a half-written file. Creates the parent folder when it is missing.
    bool save(QString *error = nullptr,
              QFileDevice::Permissions permissions = QFileDevice::ReadOwner
                      | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                      | QFileDevice::ReadOther) const;
    bool saveAs(const QString &path, QString *error, QFileDevice::Permissions permissions) const;

private:
    struct Line
    {
        enum Kind { Other, Section, Entry } kind = Other;
        QByteArray name;  // section name or key, trimmed
        QByteArray value; // entry value as written, trimmed
        QByteArray raw;   // the line as read, for Other lines
    };

    int findSection(QByteArrayView section) const;
    int findEntry(int sectionLine, QByteArrayView key) const;
    int sectionEnd(int sectionLine) const;

    QString m_path;
    std::vector<Line> m_lines;
};

// Interprets a value the way the private-profile integer read does.
int parseProfileInt(QByteArrayView text, int def);

} // namespace vexora
