/*
 * Loads and saves a project's options file through one description of its keys. visitOptions walks
 * every option with either a Loader, which reads each key with its default and decodes it by kind,
 * or a Saver, which encodes it the matching way. Both offer the same section, text, number,
 * translated, stamp, list and whenEmpty calls, so one table drives both directions. Whether stored
 * passwords and wordings are base64 depends on the file's version keys, tested by isEncodedFormat.
 * Default options are what loading an empty IniFile gives.
 */
#include "app/ProjectOptions.h"

#include "app/OptionsTable.h"
#include "generator/BuildSearch.h"
#include "platform/CharsetTable.h"
#include "platform/FileSystem.h"
#include "platform/IniFile.h"
#include "platform/Translator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace vexora {

namespace {

using namespace optionstable;

// The button list is this text alone; defaultExcludedSearchWords adds one more entry after it.
constexpr char kExcludedWordsWithoutAmp[]
    = "a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r,s,t,u,v,w,x,y,z,1,2,3,4,5,6,7,8,9,0,"
      "!,*,(,),-,_,+,=,\\\\,{,},[,],:,;,\\\",',<,>,,,.,?,/,"
      "about,above,after,again,all,also,am,an,and,any,are,as,at,back,be,been,before,behind,"
      "being,below,but,by,can,click,do,does,done,each,else,etc,ever,every,few,for,from,"
      "generally,get,go,gone,has,have,hello,here,how,if,in,into,is,it,just,keep,later,let,like,"
      "lot,lots,made,make,makes,many,may,me,more,most,much,must,my,need,no,not,now,of,often,on,"
      "only,or,other,others,our,out,over,please,put,so,some,such,than,that,the,their,them,then,"
      "there,these,they,this,try,to,up,us,very,want,was,we,well,what,when,where,which,why,will,"
      "with,within,you,your,yourself";

QByteArray withTrailingSlash(QByteArray text)
{
    if (!text.isEmpty() && !text.endsWith('/') && !text.endsWith('\\'))
        text += '/';
    return text;
}

class Loader
{
public:
    // m_encoded is fixed once per file from its version keys and decides the decoding of several
    // kinds below.
    Loader(const IniFile &ini, const OptionsContext &context, QStringList *problems)
        : m_ini(ini)
        , m_context(context)
        , m_problems(problems)
        , m_encoded(isEncodedFormat(ini.readString(kInfoSection, kVersionNameKey),
              ini.readString(kInfoSection, kVersionNumberKey)))
    { }

    void section(const char *name) { m_section = name; }

    void text(QByteArrayView key, QByteArray &field, const QByteArray &def, Text kind = Text::Plain)
    {
        // Such a field is only ever written. The load leaves it as ProjectOptions constructs it.
        if (kind == Text::WriteOnlyBase64)
            return;
        QByteArray value = m_ini.readString(m_section, key, def);
        switch (kind) {
        case Text::Url:
            value = withTrailingSlash(value);
            break;
        case Text::OutputFolder:
            // A folder that is gone is made again by the next build; only a
            // path that names no place on this machine falls back.
            if (value.isEmpty() || QDir::isRelativePath(QFile::decodeName(value)))
                value = def;
            value = withTrailingSlash(value);
            break;
        case Text::TemplateName:
            // Joined to the template folders: it must not lead out of them.
            if (!fs::isPlainName(QFile::decodeName(value))) {
                if (m_problems) {
                    // With no interface translator, the refusal is worded in English.
                    static const Translator english;
                    m_problems->append(build::TemplateNameRefused(
                        m_context.translator ? *m_context.translator : english,
                        QFile::decodeName(value)));
                }
                value = def;
            }
            break;
        case Text::Decorated:
            // Undoes Saver's encoding: every "@@" becomes CRLF.
            value.replace("@@", "\r\n");
            break;
        case Text::LoginPassword:
            // Login passwords are unprotected only in encoded-format files; FTP passwords below
            // are unprotected in any file.
            if (m_encoded && !value.isEmpty())
                value = unprotectText(value, m_context.passphrase);
            break;
        case Text::FtpPassword:
            if (!value.isEmpty())
                value = unprotectText(value, m_context.passphrase);
            break;
        case Text::Base64Password:
            if (m_encoded && !value.isEmpty())
                value = base64Decode(value);
            break;
        case Text::Plain:
        case Text::WriteOnlyBase64:
            break;
        }
        field = value;
    }

    void number(QByteArrayView key, int &field, int def, OptionRange, Int kind = Int::Plain)
    {
        field = m_ini.readInt(m_section, key, def);
        // Example: a stored row that is negative or not below kCharsetCount becomes the default
        // before WorkingCharsetRow maps it.
        if (kind == Int::CharsetRow && (field < 0 || field >= kCharsetCount))
            field = def;
        if (kind == Int::CharsetRow)
            field = WorkingCharsetRow(field);
    }

    // A stored wording equal to its English text was never encoded; a missing
    // one takes the interface translation.
    void translated(QByteArrayView key, QByteArray &field, const char *english)
    {
        if (!m_ini.hasKey(m_section, key)) {
            field = m_context.translator
                ? m_context.translator->Translate(english, kMessageBuffer).toUtf8()
                : QByteArray(english);
            return;
        }
        field = m_ini.readString(m_section, key);
        if (m_encoded && field != english)
            field = base64Decode(field);
    }

    void stamp(QByteArrayView key, QByteArray &field, const char *)
    {
        // Loaded as stored. Saver ignores this field and writes the table's fixed text instead.
        field = m_ini.readString(m_section, key);
    }

    // The count key governs; a damaged count never makes us read more entries
    // than the section has keys.
    template <typename List, typename Entry>
    void list(QByteArrayView countKey, List &items, int first, Entry entry)
    {
        items.clear();
        // Example: a count of 500 in a section of 20 keys reads only 20 entries, numbered from
        // first.
        const qsizetype count = std::clamp<qsizetype>(
            m_ini.readInt(m_section, countKey, 0), 0, m_ini.keys(m_section).size());
        items.resize(count);
        for (qsizetype i = 0; i < count; ++i)
            entry(items[i], first + int(i));
    }

    void whenEmpty(QByteArrayList &items, const QByteArrayList &defaults)
    {
        // Acts only when loading, so a list saved empty reads back as its defaults.
        if (items.isEmpty())
            items = defaults;
    }

private:
    // Held by reference: the IniFile and context must outlive the Loader, which loadFrom keeps
    // local.
    const IniFile &m_ini;
    const OptionsContext &m_context;
    QStringList *m_problems;
    const bool m_encoded;
    const char *m_section = "";
};

class Saver
{
public:
    Saver(IniFile &ini, const OptionsContext &context)
        : m_ini(ini)
        , m_context(context)
    { }

    void section(const char *name) { m_section = name; }

    void text(
        QByteArrayView key, const QByteArray &value, const QByteArray &, Text kind = Text::Plain)
    {
        switch (kind) {
        case Text::Decorated: {
            QByteArray stored = value;
            // A lone CR or LF is a line break too; the file has no other way to hold it.
            stored.replace("\r\n", "@@").replace('\r', "@@").replace('\n', "@@");
            m_ini.writeString(m_section, key, stored);
            return;
        }
        case Text::LoginPassword:
        case Text::FtpPassword:
            // Empty passwords stay empty rather than being protected.
            m_ini.writeString(m_section, key,
                value.isEmpty() ? QByteArray() : protectText(value, m_context.passphrase));
            return;
        case Text::Base64Password:
        case Text::WriteOnlyBase64:
            // Written as base64 whatever the file's version.
            m_ini.writeString(m_section, key, base64Encode(value));
            return;
        case Text::Plain:
        case Text::Url:
        case Text::OutputFolder:
        case Text::TemplateName:
            m_ini.writeString(m_section, key, value);
            return;
        }
    }

    void number(QByteArrayView key, int value, int, OptionRange, Int kind = Int::Plain)
    {
        // Example: an ExactFlag value of 1 is written as 1, while 2 or -1 is written as 0.
        m_ini.writeInt(m_section, key, kind == Int::ExactFlag ? int(value == 1) : value);
    }

    void translated(QByteArrayView key, const QByteArray &value, const char *)
    {
        // Always written as base64, so Loader's comparison with the English text matches only
        // values stored unencoded.
        m_ini.writeString(m_section, key, base64Encode(value));
    }

    void stamp(QByteArrayView key, const QByteArray &, const char *written)
    {
        m_ini.writeString(m_section, key, written);
    }

    template <typename List, typename Entry>
    void list(QByteArrayView countKey, const List &items, int first, Entry entry)
    {
        // The count goes under countKey and entries are numbered from first. For example, first 1
        // and three items give entries 1, 2 and 3, the numbers Loader reads back.
        m_ini.writeInt(m_section, countKey, int(items.size()));
        for (size_t i = 0; i < size_t(items.size()); ++i)
            entry(items[i], first + int(i));
    }

    void whenEmpty(const QByteArrayList &, const QByteArrayList &) { }

private:
    IniFile &m_ini;
    const OptionsContext &m_context;
    const char *m_section = "";
};

ProjectOptions loadFrom(
    const IniFile &ini, const OptionsContext &context, QStringList *problems = nullptr)
{
    ProjectOptions options;
    Loader loader(ini, context, problems);
    visitOptions(loader, options, context);
    // A list never changed from the default of earlier versions gets the
    // document formats they could not read.
    if (options.TextFileType == kEarlierDefaultTextFileType)
        options.TextFileType = kDefaultTextFileType;
    return options;
}

} // namespace

bool isEncodedFormat(const QByteArray &versionName, const QByteArray &versionNumber)
{
    if (versionName.isEmpty() || versionNumber.isEmpty())
        return false;
    // The version number is compared byte by byte as text: "V2.08" comes after "V2.07", while
    // "V2.07" itself does not qualify. Empty keys, as in a new or default file, mean unencoded.
    return (versionName == "Professional Version" && versionNumber > "V2.07")
        || (versionName == "Standard Version" && versionNumber > "V2.37");
}

QByteArray defaultButtonExcludedSearchWords()
{
    return kExcludedWordsWithoutAmp;
}

QByteArray defaultExcludedSearchWords()
{
    return QByteArray(kExcludedWordsWithoutAmp) + ",&amp";
}

QByteArrayList defaultWebpageNames()
{
    return { "index.htm", "index.html", "index.php", "index.asp", "Default.htm", "Default.asp" };
}

ProjectOptions defaultOptions(const OptionsContext &context)
{
    // An empty IniFile answers every read with its default, so these are exactly the table's
    // defaults.
    return loadFrom(IniFile(), context);
}

ProjectOptions LoadOptions(
    const QString &optionsFile, const OptionsContext &context, QStringList *problems)
{
    return loadFrom(IniFile::load(optionsFile), context, problems);
}

bool SaveOptions(const ProjectOptions &options, const QString &optionsFile,
    const OptionsContext &context, QString *error)
{
    auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    // The project folder may have been removed while the project was open; the
    // user's options still belong on disk.
    const QString folder = QFileInfo(optionsFile).absolutePath();
    QString why;
    if (!fs::isFolder(folder) && !fs::createFolder(folder, &why))
        return fail(why);

    // The existing file is loaded first, so keys the table does not write are kept when it is
    // saved again.
    IniFile ini = IniFile::load(optionsFile);
    Saver saver(ini, context);
    visitOptions(saver, options, context);
    // Options.ini holds passwords: readable by its owner only.
    if (!ini.save(&why, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(why);
    return true;
}

} // namespace vexora
