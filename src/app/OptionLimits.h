#pragma once

#include "generator/WebData.h"
#include "platform/CharsetTable.h"

namespace vexora {

// The values a number option of a project may take. The option pages set
// their fields from these, and the command line refuses a value outside them.
struct OptionRange
{
    int low = 0;
    int high = 0;
    constexpr bool contains(int value) const { return value >= low && value <= high; }
};

namespace limits {

// A check box.
inline constexpr OptionRange kFlag { 0, 1 };
// A choice of n radio buttons or drop-down items: 0 to n - 1.
constexpr OptionRange choice(int count)
{
    return { 0, count - 1 };
}

// Index > General: a row of the character set table.
inline constexpr OptionRange kCharsetRow = choice(kCharsetCount);
// Index > Types
inline constexpr OptionRange kConvertSeconds { 1, 3600 };
// Index > Advanced
inline constexpr OptionRange kThreads { 1, 100 };
inline constexpr int kFallbackThreads = 3;
inline constexpr OptionRange kNoTypeAs = choice(3);
// Index > Restrict
inline constexpr OptionRange kIndexStrategy = choice(3);
inline constexpr OptionRange kLargeFileRestrict = choice(2);
inline constexpr OptionRange kFilesPerSite { 1, 4000 };
inline constexpr OptionRange kLargeFileKB { 1, 400 };
// Index > Connection
inline constexpr OptionRange kTimeOut { 1, 600 };
inline constexpr OptionRange kProxyType = choice(3);
inline constexpr OptionRange kProxyPort { 0, 65535 };
// Files
inline constexpr OptionRange kSiteNumMode = choice(2);
inline constexpr OptionRange kMultipleSitesMode = choice(2);
inline constexpr OptionRange kLinksType = choice(2);
// Output > General: font size as HTML sizes, shape (bold 2 + italic 1), and a
// colour as Windows writes it (red in the lowest byte).
inline constexpr OptionRange kFontSize { 1, 7 };
inline constexpr OptionRange kFontShape = choice(4);
inline constexpr OptionRange kColor { 0, 0xFFFFFF };
inline constexpr OptionRange kDateFormat = choice(build::kDateFormatCount);
// Output > Advanced
inline constexpr OptionRange kItemsPerPage { 1, 500 };
inline constexpr OptionRange kCharsPerResult { 1, 2000 };
inline constexpr OptionRange kSplitData = choice(3);
// Output > Target and Links
inline constexpr OptionRange kWindowType = choice(4);
inline constexpr OptionRange kNewWindowOpenMode = choice(2);
inline constexpr OptionRange kLinkCase = choice(3);
// Output > Upload
inline constexpr OptionRange kUploadProtocol = choice(3);
inline constexpr OptionRange kUploadPort { 1, 65535 };
// The upload needs at least one connection attempt.
inline constexpr OptionRange kUploadRetry { 1, 9999 };
inline constexpr OptionRange kUploadRetryDelay { 0, 86400 };
inline constexpr OptionRange kUploadConnections { 1, 16 };
// Search
inline constexpr OptionRange kSearchStrategy = choice(5);
inline constexpr OptionRange kMatchingStrategy = choice(3);
// Script: JavaScript, ASP, PHP; the database of the ASP or PHP engine.
inline constexpr OptionRange kScriptType = choice(3);
inline constexpr OptionRange kDatabaseType = choice(3);

} // namespace limits

} // namespace vexora
