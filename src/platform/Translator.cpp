/*
 * Looks up interface texts in the language file's "String" section, cuts each to its buffer size
 * without splitting a UTF-8 character, and decodes it, as Latin-1 when it is not valid UTF-8.
 */
#include "platform/Translator.h"

#include <QStringDecoder>

namespace vexora {

namespace {

// Language files are UTF-8; older ones written on Windows are taken as Latin-1.
QString decodeText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

} // namespace

QByteArray cutUtf8(const QByteArray &text, int maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    qsizetype cut = qMax(0, maxBytes);
    // Steps back over continuation bytes (10xxxxxx): for "aé" (61 C3 A9) and maxBytes 2, byte 2 is
    // A9, so only "a" is kept.
    while (cut > 0 && (quint8(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.left(cut);
}

void Translator::setLanguageFile(const QString &path)
{
    m_path = path;
    m_file = IniFile::load(path);
}

QString Translator::Translate(const char *english, int bufferSize) const
{
    return TranslateKey(english, english, bufferSize);
}

QString Translator::TranslateKey(const char *key, const char *fallback, int bufferSize) const
{
    const QByteArray value = m_file.readString("String", key, QByteArray(fallback), 0);
    // The size counts a terminating byte: kMessageBuffer 250 keeps at most 249 bytes.
    return decodeText(cutUtf8(value, bufferSize - 1));
}

} // namespace vexora
