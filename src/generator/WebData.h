#pragma once

#include "generator/BuildReport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ctime>

namespace vexora {
class Translator;
}

namespace vexora::build {

// The project options the web data file depends on; the build fills it.
struct WebDataSettings
{
    int ScriptType = 0; // 0 JavaScript, 1 ASP, 2 PHP
    int SelCodePage = 31; // row of CharsetTable; ASP names its code page
    int OutDescripMeta = 0; // 1: the page text is left out of the page records
    int OutputDateFormat = 0; // index into the 20 date formats
    // Each page record ends with the page's length for ranking; installdb.php
    // of the MySQL engine reads records without it.
    bool PageLengths = true;
};

inline constexpr int kDateFormatCount = 20;

// The date in format dateFormat (0..19) with English month names whatever the
// locale. Empty for an index outside the table or an invalid date (year before
// 1900, month outside 1..12, day outside the month).
QByteArray FormatDate(int dateFormat, const std::tm &date);

// Writes the web data file (webdata.js, .asp or .php) to filePath from the
// index database at databasePath: the word list arrHitInfo and the page list
// arrFiles on one line. The caller has deleted any earlier file. Returns false
// when the file cannot be written (a message box, or an error line once it is
// open), when the database cannot be opened (its message box) or when reading
// it fails (an error line); the file is then left as far as it got.
bool WriteWebDataFile(const WebDataSettings &settings, const QString &databasePath,
    const QString &filePath, const Translator &translator, const BuildReport &report);

// The split form of the web data for JavaScript and PHP: webdata.js or .php
// names the other files, "webdata-wN" the word lists of the words whose hash
// is N, "webdata-pN" the page records from the N-th start on and "webdata-tN"
// the same records without their texts. A search loads only the files it
// needs. files receives the names written, the data file first. Returns false
// as WriteWebDataFile does; an earlier build's files are the caller's to remove.
bool WriteSplitWebData(const WebDataSettings &settings, const QString &databasePath,
    const QString &outputFolder, const Translator &translator, const BuildReport &report,
    QStringList *files);

// The name of a file of the split data (kind 'w', 'p' or 't'), and whether a
// name is one of them.
QString SplitDataFileName(int scriptType, char kind, int number);
bool IsSplitDataFileName(const QString &name);

} // namespace vexora::build
