#include "app/ProjectOptions.h"

#include "indexing/PageText.h"

#include "platform/CharsetTable.h"
#include "platform/Translator.h"
#include "platform/FileSystem.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace vexora {

namespace {

constexpr char kInfoSection[] = "Info";
constexpr char kVersionNameKey[] = "VersionName";
constexpr char kVersionNumberKey[] = "VersionNumber";
// The format marker of every file this program writes.
constexpr char kWrittenVersionName[] = "Professional Version";
constexpr char kWrittenVersionNumber[] = "V2.82";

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

// How a text value is stored.
enum class Text {
    Plain,
    Url, // gains a trailing "/" on load
    OutputFolder, // an empty or relative path falls back to the default on load
    Decorated, // line breaks stored as "@@"
    LoginPassword, // protectText; the old plain format is read as it stands
    FtpPassword, // protectText, decrypted whatever the format
    Base64Password, // Base64; the old plain format is read as it stands
    WriteOnlyBase64 // Base64, never read here (the project password)
};

// How an integer value is stored.
enum class Int {
    Plain,
    ExactFlag, // saved as 1 only when exactly 1
    CharsetRow, // a row outside CharsetTable reads as the default, see WorkingCharsetRow
};

QByteArray numbered(const char *prefix, int n)
{
    return prefix + QByteArray::number(n);
}

QByteArray withTrailingSlash(QByteArray text)
{
    if (!text.isEmpty() && !text.endsWith('/') && !text.endsWith('\\'))
        text += '/';
    return text;
}

// Every section and key of Options.ini in file order, with its type and default.
// Loading and saving both walk this one list, so a key is spelled only here.
template <typename Visitor, typename Options>
void visitOptions(Visitor &v, Options &o, const OptionsContext &context)
{
    v.section("Index");
    v.text("HtmlFileType", o.HtmlFileType,
        "htm,html,shtm,shtml,asp,aspx,php,php2,php3,stm,cfm,cfml,xhtml,phtml,xml,htt,htx,pvx,"
        "jsp");
    v.text("TextFileType", o.TextFileType, kDefaultTextFileType);
    v.text("MultimediaType", o.MultimediaType, "mp3,rm,wmv,mpg,midi,wav,avi,asf,gif,jpg,bmp,ico");
    v.number("UseThreadNum", o.UseThreadNum, 3);
    v.list("NoIncFileListItemNum", o.NoIncFileList, 0,
        [&](auto &item, int n) { v.text(numbered("NoIncFileListItem", n), item, {}); });
    v.number("GetDocProperty", o.GetDocProperty, 1, Int::ExactFlag);
    v.number("ConvertTimeLimit", o.ConvertTimeLimit, 120);

    v.section("Template");
    v.text("SelTemplateName", o.SelTemplateName, "Simple");

    v.section("Output");
    v.text("OutputPath", o.OutputPath, QFile::encodeName(context.defaultOutputFolder),
        Text::OutputFolder);
    v.number("OutDescripMeta", o.OutDescripMeta, 0);
    v.number("OutputResultTitle", o.OutputResultTitle, 1);
    v.number("OutputResultText", o.OutputResultText, 1);
    v.number("OutputResultUrl", o.OutputResultUrl, 1);
    v.number("OutputResultInfo", o.OutputResultInfo, 1);
    v.number("NumberSearchResult", o.NumberSearchResult, 1);
    v.number("OutputFileSize", o.OutputFileSize, 1);
    v.number("OutputFileDate", o.OutputFileDate, 1);
    v.number("OutputDateFormat", o.OutputDateFormat, 0);
    v.number("NoPoweredBy", o.NoPoweredBy, 0);
    v.number("NoHorizLine", o.NoHorizLine, 0);
    constexpr std::array<int, StyleGroupCount> kColors
        = { 16711680, 0, 32768, 0, 3342540, 3342540 };
    for (int g = 0; g < StyleGroupCount; ++g) {
        const QByteArray p = kStylePrefixes[g];
        const bool title = g == StyleResultTitle || g == StyleHitTitle;
        auto &style = o.Styles[size_t(g)];
        v.number("Specify" + p + "Class", style.SpecifyClass, 0);
        v.text(p + "Class", style.Class, {});
        v.number(p + "NoFormat", style.NoFormat, 0);
        v.number(p + "Size", style.Size, title ? 3 : 2);
        v.text(p + "Face", style.Face, "Arial");
        v.number(p + "Shape", style.Shape, 0);
        v.number(p + "Color", style.Color, kColors[size_t(g)]);
        v.number(p + "Underline", style.Underline, title ? 1 : 0);
    }
    v.number("OutputSplitData", o.OutputSplitData, 0);

    v.section("Search");
    v.number("MatchingStrategy", o.MatchingStrategy, 0);
    v.number("MatchCaseSensitive", o.MatchCaseSensitive, 0);
    v.number("SearchStrategy", o.SearchStrategy, 0);
    v.text("ExcludedSearchWords", o.ExcludedSearchWords, defaultExcludedSearchWords());

    v.section("Script");
    v.number("SelCodePage", o.SelCodePage, context.defaultSelCodePage, Int::CharsetRow);
    v.number("ScriptType", o.ScriptType, 0);
    v.number("UseDatabaseSearch", o.UseDatabaseSearch, 0);
    v.number("DatabaseType", o.DatabaseType, 0);
    v.text("MySQLHost", o.MySQLHost, "localhost");
    v.text("MySQLUser", o.MySQLUser, "root");
    v.text("MySQLPassword", o.MySQLPassword, {}, Text::Base64Password);
    v.text("MySQLDatabase", o.MySQLDatabase, "VXRWebDataDB");
    v.text("MySQLTableIndexData", o.MySQLTableIndexData, "VXRTableIndexData");
    v.text("MySQLTableWordList", o.MySQLTableWordList, "VXRTableWordList");

    v.section("Files");
    v.number("IndexSiteNumMode", o.IndexSiteNumMode, 0);
    v.number("MultipleSitesMode", o.MultipleSitesMode, 0);
    v.text("OneFolderUrl", o.OneFolderUrl, {});
    v.text("IndexedOneFolderUrl", o.IndexedOneFolderUrl, {});
    v.number("UseLinksType", o.UseLinksType, 1);
    v.number("CheckReplacePath", o.CheckReplacePath, 1);
    v.text("ReplaceURL", o.ReplaceURL, "http://www.example.com/", Text::Url);
    v.list("IndexFoldersNodeNum", o.IndexFolders, 1, [&](auto &entry, int n) {
        v.text(numbered("IndexFoldersFolder", n), entry.folder, {});
        v.text(numbered("IndexFoldersUrl", n), entry.address, {}, Text::Url);
    });
    v.list("IndexWebsitesNodeNum", o.IndexWebsites, 1, [&](auto &entry, int n) {
        v.text(numbered("IndexWebsitesURL", n), entry.address, {}, Text::Url);
        v.text(numbered("IndexWebsitesReplaceURL", n), entry.replaceAddress, {});
    });
    v.number("FollowLinksOutsideFolder", o.FollowLinksOutsideFolder, 0);

    v.section("Index Advanced");
    v.number("AutoBuildSearch", o.AutoBuildSearch, 1);
    v.number("AutoCompressDB", o.AutoCompressDB, 1);
    v.number("IgnoreLinksParameters", o.IgnoreLinksParameters, 0);
    v.text("DefaultWordPassword", o.DefaultWordPassword, "123");
    v.number("IndexNoType", o.IndexNoType, 0);
    v.number("IndexNoTypeAs", o.IndexNoTypeAs, 0);
    v.number("RespectRobotsTxt", o.RespectRobotsTxt, 1);
    v.number("RespectRobotsMeta", o.RespectRobotsMeta, 1);
    v.list("DefaultWebpagesItemNum", o.DefaultWebpages, 0,
        [&](auto &item, int n) { v.text(numbered("DefaultWebpages", n), item, {}); });
    v.whenEmpty(o.DefaultWebpages, defaultWebpageNames());
    v.number("IndexSubDomainPage", o.IndexSubDomainPage, 1);
    v.number("FollowLinksofSubDomainPage", o.FollowLinksofSubDomainPage, 0);
    v.number("IndexRedirectPage", o.IndexRedirectPage, 1);
    v.number("FollowLinksofRedirectPage", o.FollowLinksofRedirectPage, 0);
    v.number("IndexAffiliateLinkPage", o.IndexAffiliateLinkPage, 0);
    v.number("FollowLinksofAffiliateLinkPage", o.FollowLinksofAffiliateLinkPage, 0);
    v.number("FollowLinksofAllSites", o.FollowLinksofAllSites, 0);
    v.number("ReadSitemaps", o.ReadSitemaps, 1);
    v.number("DownloadAllPages", o.DownloadAllPages, 0);
    v.number("IndexStrategy", o.IndexStrategy, 0);
    v.number("IndexLargeFileRestrict", o.IndexLargeFileRestrict, 0);
    v.number("IndexLargeFileRestrictKB", o.IndexLargeFileRestrictKB, 10);
    v.number("RestrictNumOfIndexFiles", o.RestrictNumOfIndexFiles, 0);
    v.number("NumOfRestrictIndexFiles", o.NumOfRestrictIndexFiles, 10);
    v.text("UrlFilter", o.UrlFilter,
        "library,data/scop,uhtbin,staff/staff,userid,pstmail?,pst?,find?,ccc?,fwd?,tcon?,"
        "Counter?,cgisirsi,proxy,login,mailto:,javascript:");
    v.number("TimeOut", o.TimeOut, 30);
    v.number("UseProxyType", o.UseProxyType, 0);
    v.text("ProxyServer", o.ProxyServer, {});
    v.number("ProxyPort", o.ProxyPort, 8080);
    v.list("IndexLoginNodeNum", o.IndexLogins, 1, [&](auto &entry, int n) {
        v.text(numbered("IndexLoginWebsite", n), entry.website, {});
        v.text(numbered("IndexLoginUser", n), entry.user, {});
        v.text(numbered("IndexLoginPassword", n), entry.password, {}, Text::LoginPassword);
    });

    v.section("Output Advanced");
    v.number("OutputItemsPerPage", o.OutputItemsPerPage, 10);
    v.number("OutputMaxCharsPerResultText", o.OutputMaxCharsPerResultText, 200);
    v.number("OutputWindowType", o.OutputWindowType, 0);
    v.number("OutPutNewWindowOpenMode", o.OutPutNewWindowOpenMode, 0);
    v.text("OutPutNewWinProp", o.OutPutNewWinProp,
        "resizable=yes,scrollbars=yes,toolbar=yes,menubar=yes,location=no,directories=no,"
        "width=590,height=300");
    v.text("SearchFormFrame", o.SearchFormFrame, "search");
    v.text("OutPutTarget", o.OutPutTarget, "result");
    v.text("LinkTarget", o.LinkTarget, {});
    v.number("ChangeLinkCaseProp", o.ChangeLinkCaseProp, 0);
    v.text("AddLinksParameters", o.AddLinksParameters, {});
    v.text("DecorateBefore", o.DecorateBefore, {}, Text::Decorated);
    v.text("DecorateAfter", o.DecorateAfter, {}, Text::Decorated);
    v.translated("TRANSLATEYourSearch", o.TRANSLATEYourSearch, "Your search");
    v.translated("TRANSLATENewSearch", o.TRANSLATENewSearch, "New Search");
    v.translated("TRANSLATECloseWindow", o.TRANSLATECloseWindow, "Close Window");
    v.translated("TRANSLATEFind", o.TRANSLATEFind, "Found");
    v.translated("TRANSLATEItems", o.TRANSLATEItems, "item(s)");
    v.translated("TRANSLATEResultPage", o.TRANSLATEResultPage, "Result Page");
    v.translated("TRANSLATEPrevious", o.TRANSLATEPrevious, "Previous");
    v.translated("TRANSLATENext", o.TRANSLATENext, "Next");
    v.text("UploadFTPHost", o.UploadFTPHost, {});
    v.number("UploadFTPPort", o.UploadFTPPort, 21);
    v.number("UploadFTPUsePASV", o.UploadFTPUsePASV, 0);
    v.text("UploadFTPUserName", o.UploadFTPUserName, {});
    v.text("UploadFTPPassword", o.UploadFTPPassword, {}, Text::FtpPassword);
    v.number("UploadFTPRetry", o.UploadFTPRetry, 30);
    v.number("UploadFTPRetryDelay", o.UploadFTPRetryDelay, 20);
    v.text("UploadServerFolder", o.UploadServerFolder, {});
    v.number("UploadAutoUpload", o.UploadAutoUpload, 0);
    v.number("UploadNoTemplate", o.UploadNoTemplate, 1);
    v.number("UploadProtocol", o.UploadProtocol, 0);
    v.number("UploadMaxConnections", o.UploadMaxConnections, 4);
    v.number("UploadOnlyChanged", o.UploadOnlyChanged, 0);

    v.section("Customize");
    v.text("ProjectID", o.ProjectID, {}, Text::WriteOnlyBase64);
    v.text("AddFolderInitPath", o.AddFolderInitPath, {});
    v.text("AddFolderListInitPath", o.AddFolderListInitPath, {});

    v.section(kInfoSection);
    v.stamp(kVersionNameKey, o.VersionName, kWrittenVersionName);
    v.stamp(kVersionNumberKey, o.VersionNumber, kWrittenVersionNumber);
}

class Loader
{
public:
    Loader(const IniFile &ini, const OptionsContext &context)
        : m_ini(ini)
        , m_context(context)
        , m_encoded(isEncodedFormat(ini.readString(kInfoSection, kVersionNameKey),
              ini.readString(kInfoSection, kVersionNumberKey)))
    { }

    void section(const char *name) { m_section = name; }

    void text(QByteArrayView key, QByteArray &field, const QByteArray &def, Text kind = Text::Plain)
    {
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
        case Text::Decorated:
            value.replace("@@", "\r\n");
            break;
        case Text::LoginPassword:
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

    void number(QByteArrayView key, int &field, int def, Int kind = Int::Plain)
    {
        field = m_ini.readInt(m_section, key, def);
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
        field = m_ini.readString(m_section, key);
    }

    // The count key governs; a damaged count never makes us read more entries
    // than the section has keys.
    template <typename List, typename Entry>
    void list(QByteArrayView countKey, List &items, int first, Entry entry)
    {
        items.clear();
        const qsizetype count = std::clamp<qsizetype>(
            m_ini.readInt(m_section, countKey, 0), 0, m_ini.keys(m_section).size());
        items.resize(count);
        for (qsizetype i = 0; i < count; ++i)
            entry(items[i], first + int(i));
    }

    void whenEmpty(QByteArrayList &items, const QByteArrayList &defaults)
    {
        if (items.isEmpty())
            items = defaults;
    }

private:
    const IniFile &m_ini;
    const OptionsContext &m_context;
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
            m_ini.writeString(m_section, key,
                value.isEmpty() ? QByteArray() : protectText(value, m_context.passphrase));
            return;
        case Text::Base64Password:
        case Text::WriteOnlyBase64:
            m_ini.writeString(m_section, key, base64Encode(value));
            return;
        case Text::Plain:
        case Text::Url:
        case Text::OutputFolder:
            m_ini.writeString(m_section, key, value);
            return;
        }
    }

    void number(QByteArrayView key, int value, int, Int kind = Int::Plain)
    {
        m_ini.writeInt(m_section, key, kind == Int::ExactFlag ? int(value == 1) : value);
    }

    void translated(QByteArrayView key, const QByteArray &value, const char *)
    {
        m_ini.writeString(m_section, key, base64Encode(value));
    }

    void stamp(QByteArrayView key, const QByteArray &, const char *written)
    {
        m_ini.writeString(m_section, key, written);
    }

    template <typename List, typename Entry>
    void list(QByteArrayView countKey, const List &items, int first, Entry entry)
    {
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

ProjectOptions loadFrom(const IniFile &ini, const OptionsContext &context)
{
    ProjectOptions options;
    Loader loader(ini, context);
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
    return loadFrom(IniFile(), context);
}

ProjectOptions LoadOptions(const QString &optionsFile, const OptionsContext &context)
{
    return loadFrom(IniFile::load(optionsFile), context);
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

    IniFile ini = IniFile::load(optionsFile);
    Saver saver(ini, context);
    visitOptions(saver, options, context);
    // Options.ini holds passwords: readable by its owner only.
    if (!ini.save(&why, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(why);
    return true;
}

} // namespace vexora
