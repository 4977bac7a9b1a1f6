#pragma once

#include "generator/BuildReport.h"

#include <QByteArray>
#include <QString>

namespace vexora::build {

// The project options that shape the search page.
struct SearchPageSettings
{
    int ScriptType = 0; // 0 JavaScript, 1 ASP, 2 PHP
    int OutputWindowType = 0; // 0 same window, 1 new window, 2 frame, 3 inline frame
    QByteArray OutPutTarget; // the frame that shows the results (types 2 and 3)
    int UseDatabaseSearch = 0;
    int SelCodePage = 0; // row of CharsetTable: the page's character set
};

// Writes the output folder's search page from the template's: the results'
// target on the search form (ASP and PHP), no include of the web data file
// when the search reads a database, and no result frame unless the results
// show in it. Lines end in CR LF. A JavaScript page whose results show in an
// inline frame stays as copied. Returns false, after a message through
// report.message, when the page could not be written.
bool RewriteSearchPage(const SearchPageSettings &settings, const QString &templatePage,
    const QString &outputPage, const BuildReport &report);

} // namespace vexora::build
