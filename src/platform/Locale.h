#pragma once

#include <QByteArray>

namespace vexora {

// The user's locale as the program sees it: the Windows language identifier
// (LANGID) that the locale's language and country stand for, and whether the
// locale's character set is UTF-8. Read from LC_ALL, LC_MESSAGES or LANG.
struct SystemLocale
{
    quint16 langId = 0x0409; // English (United States)
    // The identifier of the language in its main country (German for de_AT), for
    // choices that know only some countries of a language.
    quint16 languageLangId = 0x0409;
    bool utf8 = true;

    static SystemLocale current();
    // A locale name such as "sv_FI.UTF-8", "de_DE@euro", "C" or "POSIX".
    static SystemLocale fromName(const QByteArray &name);
};

} // namespace vexora
