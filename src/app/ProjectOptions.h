#pragma once

#include "platform/Protect.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace vexora {

class Translator;

inline constexpr char kOptionsFileName[] = "Options.ini";
// What a new project's field for the base of result links holds until the
// user types the site's public address.
inline constexpr char kExampleReplaceUrl[] = "http://www.example.com/";

// What loading and saving options need from the running program.
struct OptionsContext
{
    const Translator *translator = nullptr; // for the TRANSLATE defaults; null = English
    QString defaultOutputFolder; // ends in "/"
    int defaultSelCodePage = 31;
    QByteArray passphrase = kDefaultPassphrase;
};

struct INDEXFOLDERSNODE
{
    QByteArray folder;
    QByteArray address; // the web address that corresponds to the folder
    bool operator==(const INDEXFOLDERSNODE &) const = default;
};

struct INDEXWEBSITESNODE
{
    QByteArray address;
    QByteArray replaceAddress; // base address put into the result links instead
    bool operator==(const INDEXWEBSITESNODE &) const = default;
};

struct INDEXLOGINNODE
{
    QByteArray website;
    QByteArray user;
    QByteArray password; // plain text in memory
    bool operator==(const INDEXLOGINNODE &) const = default;
};

// Font and colour of one part of a search result. Stored as eight keys named
// from the group's prefix: "Specify" + prefix + "Class", prefix + "Class", ...
struct ResultStyle
{
    int SpecifyClass = 0;
    QByteArray Class;
    int NoFormat = 0;
    int Size = 0;
    QByteArray Face;
    int Shape = 0; // 0 regular, 1 italic, 2 bold, 3 bold italic
    int Color = 0; // Windows colour value: blue, green, red from the high byte down
    int Underline = 0;
    bool operator==(const ResultStyle &) const = default;
};

enum StyleGroup {
    StyleResultTitle,
    StyleResultText,
    StyleResultUrl,
    StyleResultInfo,
    StyleHitTitle,
    StyleHitText,
    StyleGroupCount
};

inline constexpr std::array<const char *, StyleGroupCount> kStylePrefixes
    = { "ResultTitle", "ResultText", "ResultUrl", "ResultInfo", "HitTitle", "HitText" };

// One field per key of Options.ini, named as the key. Texts are kept byte for
// byte in the project's character set. The numbered keys are held as lists whose
// length is the count key. A default-constructed record holds zeros and empty
// texts; defaultOptions() gives the real defaults.
struct ProjectOptions
{
    // Index
    QByteArray HtmlFileType;
    QByteArray TextFileType;
    QByteArray MultimediaType;
    int UseThreadNum = 0;
    QByteArrayList NoIncFileList;
    int GetDocProperty = 0;
    int ConvertTimeLimit = 0; // seconds a document converter may run

    // Template
    QByteArray SelTemplateName;

    // Output
    QByteArray OutputPath; // ends in "/" (or "\")
    int OutDescripMeta = 0;
    // The JavaScript and PHP engines' data: 0 in parts when large, 1 one file, 2 in parts.
    int OutputSplitData = 0;
    int OutputResultTitle = 0;
    int OutputResultText = 0;
    int OutputResultUrl = 0;
    int OutputResultInfo = 0;
    int NumberSearchResult = 0;
    int OutputFileSize = 0;
    int OutputFileDate = 0;
    int OutputDateFormat = 0;
    int NoPoweredBy = 0;
    int NoHorizLine = 0;
    std::array<ResultStyle, StyleGroupCount> Styles;

    // Search
    int MatchingStrategy = 0;
    int MatchCaseSensitive = 0;
    int SearchStrategy = 0;
    QByteArray ExcludedSearchWords;
    int SearchWordForms = 1; // a search also finds other forms of English words

    // Script
    int SelCodePage = 0; // row of CharsetTable
    int ScriptType = 0;
    int UseDatabaseSearch = 0;
    int DatabaseType = 0;
    QByteArray MySQLHost;
    QByteArray MySQLUser;
    QByteArray MySQLPassword;
    QByteArray MySQLDatabase;
    QByteArray MySQLTableIndexData;
    QByteArray MySQLTableWordList;

    // Files
    int IndexSiteNumMode = 0;
    int MultipleSitesMode = 0;
    QByteArray OneFolderUrl;
    QByteArray IndexedOneFolderUrl;
    int UseLinksType = 0;
    int CheckReplacePath = 0;
    QByteArray ReplaceURL;
    std::vector<INDEXFOLDERSNODE> IndexFolders;
    std::vector<INDEXWEBSITESNODE> IndexWebsites;
    // 1: symbolic links below an indexed folder are followed wherever they lead.
    int FollowLinksOutsideFolder = 0;

    // Index Advanced
    int AutoBuildSearch = 0;
    int AutoCompressDB = 0;
    int IgnoreLinksParameters = 0;
    QByteArray DefaultWordPassword;
    int IndexNoType = 0;
    int IndexNoTypeAs = 0;
    int RespectRobotsTxt = 0;
    int RespectRobotsMeta = 0;
    QByteArrayList DefaultWebpages;
    int IndexSubDomainPage = 0;
    int FollowLinksofSubDomainPage = 0;
    int IndexRedirectPage = 0;
    int FollowLinksofRedirectPage = 0;
    int IndexAffiliateLinkPage = 0;
    int FollowLinksofAffiliateLinkPage = 0;
    int FollowLinksofAllSites = 0;
    // 1: the pages a site's sitemaps list join the crawl.
    int ReadSitemaps = 0;
    // 1: a crawl downloads every page again instead of only those that changed.
    int DownloadAllPages = 0;
    int IndexStrategy = 0;
    int IndexLargeFileRestrict = 0;
    int IndexLargeFileRestrictKB = 0;
    int RestrictNumOfIndexFiles = 0;
    int NumOfRestrictIndexFiles = 0;
    QByteArray UrlFilter;
    int TimeOut = 0;
    int UseProxyType = 0;
    QByteArray ProxyServer;
    int ProxyPort = 0;
    std::vector<INDEXLOGINNODE> IndexLogins;

    // Output Advanced
    int OutputItemsPerPage = 0;
    int OutputMaxCharsPerResultText = 0;
    int OutputWindowType = 0;
    int OutPutNewWindowOpenMode = 0;
    QByteArray OutPutNewWinProp;
    QByteArray SearchFormFrame;
    QByteArray OutPutTarget;
    QByteArray LinkTarget;
    int ChangeLinkCaseProp = 0;
    QByteArray AddLinksParameters;
    QByteArray DecorateBefore; // with CR LF line breaks
    QByteArray DecorateAfter;
    QByteArray TRANSLATEYourSearch;
    QByteArray TRANSLATENewSearch;
    QByteArray TRANSLATECloseWindow;
    QByteArray TRANSLATEFind;
    QByteArray TRANSLATEItems;
    QByteArray TRANSLATEResultPage;
    QByteArray TRANSLATEPrevious;
    QByteArray TRANSLATENext;
    QByteArray UploadFTPHost;
    int UploadFTPPort = 0;
    int UploadFTPUsePASV = 0;
    QByteArray UploadFTPUserName;
    QByteArray UploadFTPPassword;
    int UploadFTPRetry = 0;
    int UploadFTPRetryDelay = 0;
    QByteArray UploadServerFolder;
    int UploadAutoUpload = 0;
    int UploadNoTemplate = 0;
    int UploadProtocol = 0; // 0 FTP, 1 FTP with explicit TLS, 2 SFTP
    int UploadMaxConnections = 0; // upload jobs at a time
    int UploadOnlyChanged = 0; // 1: files the server has as they are stay out

    // Customize
    QByteArray ProjectID; // the project password, decoded: its hash record (platform/PasswordHash.h)
                          // or, until the next save, as typed; LoadOptions leaves it empty
    QByteArray AddFolderInitPath;
    QByteArray AddFolderListInitPath;

    // Info, as read from the file; SaveOptions always writes the current marker
    QByteArray VersionName;
    QByteArray VersionNumber;

    bool operator==(const ProjectOptions &) const = default;
};

bool isEncodedFormat(const QByteArray &versionName, const QByteArray &versionNumber);

// The stop words of a new project (670 bytes) and the list the "Default" button
// of the search page restores (the same without ",&amp", 665 bytes).
QByteArray defaultExcludedSearchWords();
QByteArray defaultButtonExcludedSearchWords();
// The default page names taken when a project lists none.
QByteArrayList defaultWebpageNames();

// The options of a project that has no options file yet.
ProjectOptions defaultOptions(const OptionsContext &context);
// Never fails: a missing or damaged file gives defaults for what cannot be read.
// A value refused for what it is (a template set name that is no name) reads
// as its default, with a line for the user in *problems.
ProjectOptions LoadOptions(
    const QString &optionsFile, const OptionsContext &context, QStringList *problems = nullptr);
// Keeps keys and comments of the existing file that it does not know; the file
// is replaced atomically and readable by its owner only. On failure *error holds
// the system's text; the caller names the operation and the file.
bool SaveOptions(const ProjectOptions &options, const QString &optionsFile,
    const OptionsContext &context, QString *error);

} // namespace vexora
