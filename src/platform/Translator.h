#pragma once

#include "platform/IniFile.h"

#include <QString>

namespace vexora {

// Buffer sizes of translated texts: menu items, page and column titles and
// dialog captions are cut to 99 bytes, messages, labels and log texts to 249.
inline constexpr int kTitleBuffer = 100;
inline constexpr int kMessageBuffer = 250;

// Interface translation: an English text is the key of section "String" of the
// current language file, and the English text itself is the fallback.
class Translator
{
public:
    // An empty path, a folder or a missing file all mean English.
    void setLanguageFile(const QString &path);
    const QString &languageFile() const { return m_path; }

    QString Translate(const char *english, int bufferSize = kMessageBuffer) const;
    // For the few texts whose key differs from the English shown without a file.
    QString TranslateKey(const char *key, const char *fallback, int bufferSize = kMessageBuffer) const;

private:
    QString m_path;
    IniFile m_file;
};

// Cuts UTF-8 text to at most maxBytes bytes without splitting a character.
QByteArray cutUtf8(const QByteArray &text, int maxBytes);

} // namespace vexora
