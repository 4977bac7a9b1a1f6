/*
 * Lists the keys of Options.ini once, as a template that each walker of a project's options
 * instantiates with its own visitor. visitOptions calls the visitor's section, text, number, list,
 * whenEmpty, translated and stamp in the order the keys stand in the file. Each key call passes
 * the key's name, the field of the options it belongs to and its default; a number also gets its
 * range, and a storage kind is passed when the value is not plain. Because the options are a
 * template parameter, the same walk serves a ProjectOptions being filled on load and a const one
 * being read on save.
 */
#pragma once

#include "app/OptionLimits.h"
#include "app/ProjectOptions.h"
#include "indexing/PageText.h"
#include "platform/CharsetTable.h"

#include <QByteArray>
#include <QFile>

// The table of Options.ini: every walker of a project's options (loading,
// saving, reading and changing one key by its name) goes through visitOptions.
// Only the project options' own sources include this header.

namespace vexora::optionstable {

// The Info section holds the two format stamps that close the walk in visitOptions, under these
// key names.
inline constexpr char kInfoSection[] = "Info";
inline constexpr char kVersionNameKey[] = "VersionName";
inline constexpr char kVersionNumberKey[] = "VersionNumber";
// The format marker of every file this program writes.
inline constexpr char kWrittenVersionName[] = "Professional Version";
// v.stamp at the end of the walk is given these as the values of the two Info keys.
inline constexpr char kWrittenVersionNumber[] = "V2.82";

// How a text value is stored.
enum class Text {
    Plain,
    Url, // gains a trailing "/" on load
    OutputFolder, // an empty or relative path falls back to the default on load
    TemplateName, // a name of one folder (fs::isPlainName); anything else reads as the default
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

// Builds the key of entry n of a numbered list: numbered("IndexFoldersFolder", 2) gives
// "IndexFoldersFolder2". The list callbacks pass their n here, so all keys of one entry share one
// number.
inline QByteArray numbered(const char *prefix, int n)
{
    return prefix + QByteArray::number(n);
}

// Every section and key of Options.ini in file order, with its type and default.
// Loading and saving both walk this one list, so a key is spelled only here.
template <typename Visitor, typename Options>
void visitOptions(Visitor &v, Options &o, const OptionsContext &context)
{
    // Each section call opens the section that the keys after it belong to, up to the next section
    // call; moving a key past a section line moves it into that section of the file.
    v.section("Index");
    // Keys are spelled here exactly as saving writes them, odd case included (OutPut, Descrip).
    // Editing a spelling therefore renames that key in every file saved afterwards.
    v.text("HtmlFileType", o.HtmlFileType,
        "htm,html,shtm,shtml,asp,aspx,php,php2,php3,stm,cfm,cfml,xhtml,phtml,xml,htt,htx,pvx,"
        "jsp");
    v.text("TextFileType", o.TextFileType, kDefaultTextFileType);
    v.text("MultimediaType", o.MultimediaType, "mp3,rm,wmv,mpg,midi,wav,avi,asf,gif,jpg,bmp,ico");
    v.number("UseThreadNum", o.UseThreadNum, 3, limits::kThreads);
    // A list passes the key of its count and the field. The callback is then called with each
    // entry and its number, and it names that entry's keys through numbered.
    v.list("NoIncFileListItemNum", o.NoIncFileList, 0,
        [&](auto &item, int n) { v.text(numbered("NoIncFileListItem", n), item, {}); });
    v.number("GetDocProperty", o.GetDocProperty, 1, limits::kFlag, Int::ExactFlag);
    v.number("ConvertTimeLimit", o.ConvertTimeLimit, 120, limits::kConvertSeconds);

    v.section("Template");
    v.text("SelTemplateName", o.SelTemplateName, "Simple", Text::TemplateName);

    v.section("Output");
    // Text values are bytes, so the default folder from the context is converted with
    // QFile::encodeName before it can serve as the default.
    v.text("OutputPath", o.OutputPath, QFile::encodeName(context.defaultOutputFolder),
        Text::OutputFolder);
    v.number("OutDescripMeta", o.OutDescripMeta, 0, limits::kFlag);
    v.number("OutputResultTitle", o.OutputResultTitle, 1, limits::kFlag);
    v.number("OutputResultText", o.OutputResultText, 1, limits::kFlag);
    v.number("OutputResultUrl", o.OutputResultUrl, 1, limits::kFlag);
    v.number("OutputResultInfo", o.OutputResultInfo, 1, limits::kFlag);
    v.number("NumberSearchResult", o.NumberSearchResult, 1, limits::kFlag);
    v.number("OutputFileSize", o.OutputFileSize, 1, limits::kFlag);
    v.number("OutputFileDate", o.OutputFileDate, 1, limits::kFlag);
    v.number("OutputDateFormat", o.OutputDateFormat, 0, limits::kDateFormat);
    v.number("NoPoweredBy", o.NoPoweredBy, 0, limits::kFlag);
    v.number("NoHorizLine", o.NoHorizLine, 0, limits::kFlag);
    // Holds one default colour per style group, indexed by the group number in the loop below. The
    // values are in the kColor form of OptionLimits, written in decimal.
    constexpr std::array<int, StyleGroupCount> kColors
        = { 16711680, 0, 32768, 0, 3342540, 3342540 };
    // Each style group repeats the same eight keys under its prefix from kStylePrefixes, so a new
    // group needs no new names here. The prefix goes in the middle of the Specify...Class key.
    for (int g = 0; g < StyleGroupCount; ++g) {
        const QByteArray p = kStylePrefixes[g];
        // Result and hit titles differ from the other groups only in their defaults: font size 3
        // instead of 2, and underlined.
        const bool title = g == StyleResultTitle || g == StyleHitTitle;
        auto &style = o.Styles[size_t(g)];
        v.number("Specify" + p + "Class", style.SpecifyClass, 0, limits::kFlag);
        v.text(p + "Class", style.Class, {});
        v.number(p + "NoFormat", style.NoFormat, 0, limits::kFlag);
        v.number(p + "Size", style.Size, title ? 3 : 2, limits::kFontSize);
        v.text(p + "Face", style.Face, "Arial");
        v.number(p + "Shape", style.Shape, 0, limits::kFontShape);
        v.number(p + "Color", style.Color, kColors[size_t(g)], limits::kColor);
        v.number(p + "Underline", style.Underline, title ? 1 : 0, limits::kFlag);
    }
    v.number("OutputSplitData", o.OutputSplitData, 0, limits::kSplitData);

    v.section("Search");
    v.number("MatchingStrategy", o.MatchingStrategy, 0, limits::kMatchingStrategy);
    v.number("MatchCaseSensitive", o.MatchCaseSensitive, 0, limits::kFlag);
    v.number("SearchStrategy", o.SearchStrategy, 0, limits::kSearchStrategy);
    v.text("ExcludedSearchWords", o.ExcludedSearchWords, defaultExcludedSearchWords());
    v.number("SearchWordForms", o.SearchWordForms, 1, limits::kFlag);

    v.section("Script");
    // The code page default comes from the context rather than a constant. limits::kCharsetRow
    // spans every row of the character set table, and CharsetRow storage checks the stored row
    // against that table.
    v.number("SelCodePage", o.SelCodePage, context.defaultSelCodePage, limits::kCharsetRow,
        Int::CharsetRow);
    v.number("ScriptType", o.ScriptType, 0, limits::kScriptType);
    v.number("UseDatabaseSearch", o.UseDatabaseSearch, 0, limits::kFlag);
    v.number("DatabaseType", o.DatabaseType, 0, limits::kDatabaseType);
    v.text("MySQLHost", o.MySQLHost, "localhost");
    v.text("MySQLUser", o.MySQLUser, "root");
    // This password is stored in Base64, not in the protectText form of the login and FTP
    // passwords.
    v.text("MySQLPassword", o.MySQLPassword, {}, Text::Base64Password);
    v.text("MySQLDatabase", o.MySQLDatabase, "VXRWebDataDB");
    v.text("MySQLTableIndexData", o.MySQLTableIndexData, "VXRTableIndexData");
    v.text("MySQLTableWordList", o.MySQLTableWordList, "VXRTableWordList");

    v.section("Files");
    v.number("IndexSiteNumMode", o.IndexSiteNumMode, 0, limits::kSiteNumMode);
    v.number("MultipleSitesMode", o.MultipleSitesMode, 0, limits::kMultipleSitesMode);
    v.text("OneFolderUrl", o.OneFolderUrl, {});
    v.text("IndexedOneFolderUrl", o.IndexedOneFolderUrl, {});
    v.number("UseLinksType", o.UseLinksType, 1, limits::kLinksType);
    v.number("CheckReplacePath", o.CheckReplacePath, 1, limits::kFlag);
    v.text("ReplaceURL", o.ReplaceURL, kExampleReplaceUrl, Text::Url);
    // Each folder entry has two keys that share its number, IndexFoldersFolderN and
    // IndexFoldersUrlN. checkImportedProject in PathOptions.cpp reads and renumbers these same
    // keys by name, so a change here must be matched there.
    v.list("IndexFoldersNodeNum", o.IndexFolders, 1, [&](auto &entry, int n) {
        v.text(numbered("IndexFoldersFolder", n), entry.folder, {});
        v.text(numbered("IndexFoldersUrl", n), entry.address, {}, Text::Url);
    });
    v.list("IndexWebsitesNodeNum", o.IndexWebsites, 1, [&](auto &entry, int n) {
        v.text(numbered("IndexWebsitesURL", n), entry.address, {}, Text::Url);
        v.text(numbered("IndexWebsitesReplaceURL", n), entry.replaceAddress, {});
    });
    v.number("FollowLinksOutsideFolder", o.FollowLinksOutsideFolder, 0, limits::kFlag);

    v.section("Index Advanced");
    v.number("AutoBuildSearch", o.AutoBuildSearch, 1, limits::kFlag);
    v.number("AutoCompressDB", o.AutoCompressDB, 1, limits::kFlag);
    v.number("IgnoreLinksParameters", o.IgnoreLinksParameters, 0, limits::kFlag);
    v.text("DefaultWordPassword", o.DefaultWordPassword, "123");
    v.number("IndexNoType", o.IndexNoType, 0, limits::kFlag);
    v.number("IndexNoTypeAs", o.IndexNoTypeAs, 0, limits::kNoTypeAs);
    v.number("RespectRobotsTxt", o.RespectRobotsTxt, 1, limits::kFlag);
    v.number("RespectRobotsMeta", o.RespectRobotsMeta, 1, limits::kFlag);
    v.list("DefaultWebpagesItemNum", o.DefaultWebpages, 0,
        [&](auto &item, int n) { v.text(numbered("DefaultWebpages", n), item, {}); });
    // Coming right after the list, whenEmpty sees the list as this walk has just handled it, and
    // an empty one takes defaultWebpageNames.
    v.whenEmpty(o.DefaultWebpages, defaultWebpageNames());
    v.number("IndexSubDomainPage", o.IndexSubDomainPage, 1, limits::kFlag);
    v.number("FollowLinksofSubDomainPage", o.FollowLinksofSubDomainPage, 0, limits::kFlag);
    v.number("IndexRedirectPage", o.IndexRedirectPage, 1, limits::kFlag);
    v.number("FollowLinksofRedirectPage", o.FollowLinksofRedirectPage, 0, limits::kFlag);
    v.number("IndexAffiliateLinkPage", o.IndexAffiliateLinkPage, 0, limits::kFlag);
    v.number("FollowLinksofAffiliateLinkPage", o.FollowLinksofAffiliateLinkPage, 0, limits::kFlag);
    v.number("FollowLinksofAllSites", o.FollowLinksofAllSites, 0, limits::kFlag);
    v.number("ReadSitemaps", o.ReadSitemaps, 1, limits::kFlag);
    v.number("DownloadAllPages", o.DownloadAllPages, 0, limits::kFlag);
    v.number("IndexStrategy", o.IndexStrategy, 0, limits::kIndexStrategy);
    v.number("IndexLargeFileRestrict", o.IndexLargeFileRestrict, 0, limits::kLargeFileRestrict);
    v.number("IndexLargeFileRestrictKB", o.IndexLargeFileRestrictKB, 10, limits::kLargeFileKB);
    v.number("RestrictNumOfIndexFiles", o.RestrictNumOfIndexFiles, 0, limits::kFlag);
    v.number("NumOfRestrictIndexFiles", o.NumOfRestrictIndexFiles, 10, limits::kFilesPerSite);
    v.text("UrlFilter", o.UrlFilter,
        "library,data/scop,uhtbin,staff/staff,userid,pstmail?,pst?,find?,ccc?,fwd?,tcon?,"
        "Counter?,cgisirsi,proxy,login,mailto:,javascript:");
    v.number("TimeOut", o.TimeOut, 30, limits::kTimeOut);
    v.number("UseProxyType", o.UseProxyType, 0, limits::kProxyType);
    v.text("ProxyServer", o.ProxyServer, {});
    v.number("ProxyPort", o.ProxyPort, 8080, limits::kProxyPort);
    // Each login entry has three keys under one number: website, user and password.
    v.list("IndexLoginNodeNum", o.IndexLogins, 1, [&](auto &entry, int n) {
        v.text(numbered("IndexLoginWebsite", n), entry.website, {});
        v.text(numbered("IndexLoginUser", n), entry.user, {});
        v.text(numbered("IndexLoginPassword", n), entry.password, {}, Text::LoginPassword);
    });

    v.section("Output Advanced");
    v.number("OutputItemsPerPage", o.OutputItemsPerPage, 10, limits::kItemsPerPage);
    v.number(
        "OutputMaxCharsPerResultText", o.OutputMaxCharsPerResultText, 200, limits::kCharsPerResult);
    v.number("OutputWindowType", o.OutputWindowType, 0, limits::kWindowType);
    v.number("OutPutNewWindowOpenMode", o.OutPutNewWindowOpenMode, 0, limits::kNewWindowOpenMode);
    v.text("OutPutNewWinProp", o.OutPutNewWinProp,
        "resizable=yes,scrollbars=yes,toolbar=yes,menubar=yes,location=no,directories=no,"
        "width=590,height=300");
    v.text("SearchFormFrame", o.SearchFormFrame, "search");
    v.text("OutPutTarget", o.OutPutTarget, "result");
    v.text("LinkTarget", o.LinkTarget, {});
    v.number("ChangeLinkCaseProp", o.ChangeLinkCaseProp, 0, limits::kLinkCase);
    v.text("AddLinksParameters", o.AddLinksParameters, {});
    v.text("DecorateBefore", o.DecorateBefore, {}, Text::Decorated);
    v.text("DecorateAfter", o.DecorateAfter, {}, Text::Decorated);
    // The translated keys carry English texts as their defaults and go through their own visitor
    // call rather than text.
    v.translated("TRANSLATEYourSearch", o.TRANSLATEYourSearch, "Your search");
    v.translated("TRANSLATENewSearch", o.TRANSLATENewSearch, "New Search");
    v.translated("TRANSLATECloseWindow", o.TRANSLATECloseWindow, "Close Window");
    v.translated("TRANSLATEFind", o.TRANSLATEFind, "Found");
    v.translated("TRANSLATEItems", o.TRANSLATEItems, "item(s)");
    v.translated("TRANSLATEResultPage", o.TRANSLATEResultPage, "Result Page");
    v.translated("TRANSLATEPrevious", o.TRANSLATEPrevious, "Previous");
    v.translated("TRANSLATENext", o.TRANSLATENext, "Next");
    v.text("UploadFTPHost", o.UploadFTPHost, {});
    v.number("UploadFTPPort", o.UploadFTPPort, 21, limits::kUploadPort);
    v.number("UploadFTPUsePASV", o.UploadFTPUsePASV, 0, limits::kFlag);
    v.text("UploadFTPUserName", o.UploadFTPUserName, {});
    v.text("UploadFTPPassword", o.UploadFTPPassword, {}, Text::FtpPassword);
    v.number("UploadFTPRetry", o.UploadFTPRetry, 30, limits::kUploadRetry);
    v.number("UploadFTPRetryDelay", o.UploadFTPRetryDelay, 20, limits::kUploadRetryDelay);
    v.text("UploadServerFolder", o.UploadServerFolder, {});
    v.number("UploadAutoUpload", o.UploadAutoUpload, 0, limits::kFlag);
    v.number("UploadNoTemplate", o.UploadNoTemplate, 1, limits::kFlag);
    v.number("UploadProtocol", o.UploadProtocol, 0, limits::kUploadProtocol);
    v.number("UploadMaxConnections", o.UploadMaxConnections, 4, limits::kUploadConnections);
    v.number("UploadOnlyChanged", o.UploadOnlyChanged, 0, limits::kFlag);

    v.section("Customize");
    // The project ID is written but never read back by this walk, so editing it in the file leaves
    // the loaded options unchanged.
    v.text("ProjectID", o.ProjectID, {}, Text::WriteOnlyBase64);
    v.text("AddFolderInitPath", o.AddFolderInitPath, {});
    v.text("AddFolderListInitPath", o.AddFolderListInitPath, {});

    v.section(kInfoSection);
    // The Info stamps close the walk and take the program's own format marker rather than a user
    // value; this is why OptionKey marks them as written by the program only.
    v.stamp(kVersionNameKey, o.VersionName, kWrittenVersionName);
    v.stamp(kVersionNumberKey, o.VersionNumber, kWrittenVersionNumber);
}

} // namespace vexora::optionstable
