#pragma once

#include "generator/BuildReport.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <array>

namespace vexora::build {

// Font and colour of one part of the search results, as the eight keys of one
// option group hold them.
struct ResultFont
{
    int SpecifyClass = 0;
    QByteArray Class;
    int NoFormat = 0;
    int Size = 0;
    QByteArray Face;
    int Shape = 0;
    int Color = 0; // red in the lowest byte, then green, then blue
    int Underline = 0;
};

enum ResultFontGroup {
    FontResultTitle,
    FontResultText,
    FontResultUrl,
    FontResultInfo,
    FontHitTitle,
    FontHitText,
    ResultFontCount
};

// What the configuration block of the search script file is made of. The
// fields are named as the project options they come from; texts are bytes in
// the project's character set, as stored.
struct SearchScriptSettings
{
    int ScriptType = 0; // 0 JavaScript, 1 ASP, 2 PHP

    QByteArray TRANSLATEYourSearch;
    QByteArray TRANSLATENewSearch;
    QByteArray TRANSLATECloseWindow;
    QByteArray TRANSLATEFind;
    QByteArray TRANSLATEItems;
    QByteArray TRANSLATEResultPage;
    QByteArray TRANSLATEPrevious;
    QByteArray TRANSLATENext;

    int MatchingStrategy = 0;
    int SearchStrategy = 0;
    int OutputItemsPerPage = 0;
    int MatchCaseSensitive = 0;
    int SearchWordForms = 1; // the engines find other forms of English words unless told not to
    QByteArray LinkTarget;
    int OutputWindowType = 0;
    QByteArray OutPutNewWinProp;
    int OutPutNewWindowOpenMode = 0;
    QByteArray SearchFormFrame;
    QByteArray OutPutTarget;
    int ChangeLinkCaseProp = 0;
    int NumberSearchResult = 0;
    int OutputMaxCharsPerResultText = 0;
    int OutputResultTitle = 0;
    int OutputResultText = 0;
    int OutputResultUrl = 0;
    int OutputResultInfo = 0;
    int OutputFileSize = 0;
    int OutputFileDate = 0;
    int NoHorizLine = 0;
    int NoPoweredBy = 0;
    std::array<ResultFont, ResultFontCount> fonts; // indexed by ResultFontGroup

    QByteArray DecorateBefore; // may hold CR LF line breaks
    QByteArray DecorateAfter;
    QByteArray AddLinksParameters;
    QByteArray ExcludedSearchWords; // comma-separated, items in string-literal form

    int IndexSiteNumMode = 0;
    int UseLinksType = 0;
    QByteArray ReplaceURL;
    int UseDatabaseSearch = 0;
    int DatabaseType = 0; // 0 Access, 1 MySQL
    int SelCodePage = 0; // row of CharsetTable

    // The fixed assignments and the web search lines.
    QByteArray makerWebsite;
    QByteArray supportEmail;
    QByteArray makerName;
    QByteArray webSearchUrl; // ends in "?q=" so that the search words can follow
};

class ScriptLiteral;

// The items of the comma-separated list: «a,b» gives a and b, and a comma
// between two separating commas is an item itself («a,,,b» gives a, «,» and b).
QByteArrayList ExcludedWordItems(const QByteArray &list);
// The list as literals of the script language joined by commas: «a,b» gives
// «"a","b"». Each item holds its text in string-literal form («\\» for a
// backslash, «\"» for a double quote), which is read back before it is written.
QByteArray ConvertExcludedWords(const QByteArray &list, const ScriptLiteral &literal);

// True for the character sets that write no blanks between words.
bool IsNoSpaceCharset(int selCodePage);

// Writes the whole search script file into output. firstSource is the open
// "searchfunc.js" of the script type's folder for JavaScript and ASP (null for
// PHP); the second source of ASP and PHP is opened here from scriptFolder.
// Returns false after a message when a source cannot be read; output then holds
// what was written so far. A failed write shows in output's error state.
bool WriteSearchScriptFile(QIODevice &output, QIODevice *firstSource, const SearchScriptSettings &s,
    const QString &scriptFolder, const BuildReport &report);

struct MySqlSettings
{
    QByteArray MySQLHost;
    QByteArray MySQLUser;
    QByteArray MySQLPassword; // plain text
    QByteArray MySQLDatabase;
    QByteArray MySQLTableIndexData;
    QByteArray MySQLTableWordList;
    int SelCodePage = 0; // row of CharsetTable
    // The secret installdb.php asks for when it runs in a browser; made anew by
    // every build (NewInstallKey).
    QByteArray installKey;
};

// A random key of 24 letters and digits in groups of four ("k7mq-...").
QByteArray NewInstallKey();

// Creates (or replaces) "config.php" in outputFolder, readable by its owner
// only since it holds the database password. Returns false after a message.
bool WriteMySqlConfig(
    const QString &outputFolder, const MySqlSettings &s, const BuildReport &report);

} // namespace vexora::build
