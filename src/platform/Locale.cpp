/*
 * Turns a POSIX locale name into the Windows language identifiers and UTF-8 flag that SystemLocale
 * holds. fromName strips any "@" modifier and the codeset after the dot, then looks up the
 * lowercased language and the language plus uppercased country in one shared table; current picks
 * the name from the environment.
 */
#include "platform/Locale.h"

#include <QHash>

namespace vexora {

namespace {

struct LangEntry
{
    const char *code; // "ll" or "ll_CC"
    quint16 langId;
};

// Languages with their default LANGID, and the countries whose LANGID differs.
constexpr LangEntry kLangIds[] = {
    {"ar", 0x0401}, {"ar_SA", 0x0401}, {"ar_IQ", 0x0801}, {"ar_EG", 0x0C01}, {"ar_LY", 0x1001},
    {"ar_DZ", 0x1401}, {"ar_MA", 0x1801}, {"ar_TN", 0x1C01}, {"ar_OM", 0x2001}, {"ar_YE", 0x2401},
    {"ar_SY", 0x2801}, {"ar_JO", 0x2C01}, {"ar_LB", 0x3001}, {"ar_KW", 0x3401}, {"ar_AE", 0x3801},
    {"ar_BH", 0x3C01}, {"ar_QA", 0x4001},
    {"zh", 0x0804}, {"zh_CN", 0x0804}, {"zh_SG", 0x1004}, {"zh_TW", 0x0404}, {"zh_HK", 0x0C04},
    {"zh_MO", 0x1404},
    {"cs", 0x0405}, {"da", 0x0406}, {"de", 0x0407}, {"de_CH", 0x0807}, {"de_AT", 0x0C07},
    {"el", 0x0408}, {"en", 0x0409}, {"en_GB", 0x0809}, {"es", 0x0C0A}, {"es_AR", 0x2C0A},
    {"es_MX", 0x080A}, {"fi", 0x040B}, {"fr", 0x040C}, {"he", 0x040D}, {"iw", 0x040D},
    {"hu", 0x040E}, {"is", 0x040F}, {"it", 0x0410}, {"it_CH", 0x0810}, {"ja", 0x0411},
    {"ko", 0x0412}, {"nl", 0x0413}, {"nl_BE", 0x0813}, {"nb", 0x0414}, {"no", 0x0414},
    {"nn", 0x0814}, {"pl", 0x0415}, {"pt", 0x0816}, {"pt_BR", 0x0416}, {"ro", 0x0418},
    {"ru", 0x0419}, {"hr", 0x041A}, {"sk", 0x041B}, {"sq", 0x041C}, {"sv", 0x041D},
    {"sv_FI", 0x081D}, {"th", 0x041E}, {"tr", 0x041F}, {"id", 0x0421}, {"uk", 0x0422},
    {"sl", 0x0424}, {"et", 0x0425}, {"lv", 0x0426}, {"lt", 0x0427}, {"vi", 0x042A},
};

// Built once, on the first call, from kLangIds; plain languages and language_country pairs are
// keys of the same table.
const QHash<QByteArray, quint16> &langIdTable()
{
    static const QHash<QByteArray, quint16> table = [] {
        QHash<QByteArray, quint16> t;
        for (const LangEntry &e : kLangIds)
            t.insert(e.code, e.langId);
        return t;
    }();
    return table;
}

} // namespace

SystemLocale SystemLocale::fromName(const QByteArray &name)
{
    SystemLocale locale;
    // C and POSIX names carry no language, so both identifiers keep their defaults; only the UTF-8
    // flag is read, true for an empty name or one such as "C.UTF-8".
    if (name.isEmpty() || name == "C" || name == "POSIX" || name.startsWith("C.")) {
        locale.utf8 = name.isEmpty() || name.toLower().contains("utf");
        return locale;
    }
    QByteArray base = name;
    QByteArray codeset;
    if (const qsizetype at = base.indexOf('@'); at >= 0)
        base.truncate(at);
    if (const qsizetype dot = base.indexOf('.'); dot >= 0) {
        codeset = base.mid(dot + 1).toLower();
        base.truncate(dot);
    }
    locale.utf8 = codeset == "utf-8" || codeset == "utf8";
    // Without "_" indexOf gives -1 and left keeps the whole name, so "sv" makes language and full
    // both "sv". For "sv_FI.UTF-8": base "sv_FI", codeset "utf-8", language "sv", full "sv_FI".
    const QByteArray language = base.left(base.indexOf('_')).toLower();
    const QByteArray full = language + base.mid(language.size()).toUpper();
    const auto &table = langIdTable();
    const auto lang = table.find(language);
    locale.languageLangId = lang != table.end() ? *lang : quint16(0x0409);
    const auto it = table.find(full);
    // A country absent from the table, such as de_DE, falls back to the language's own identifier.
    locale.langId = it != table.end() ? *it : locale.languageLangId;
    return locale;
}

SystemLocale SystemLocale::current()
{
    // The first non-empty variable wins, in this order; with none set the result is that of "C",
    // whose utf8 is false.
    for (const char *var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QByteArray value = qgetenv(var);
        if (!value.isEmpty())
            return fromName(value);
    }
    return fromName("C");
}

} // namespace vexora
