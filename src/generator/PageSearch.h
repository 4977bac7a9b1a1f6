#pragma once

#include "generator/BuildReport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vexora {

class Translator;

namespace build {

// The form that searches the page it stands on, inserted right after the
// page's opening body tag. "\n" is a line break of the page (written as CR LF).
inline constexpr char kPageSearchBlock[]
    = "<!-- ********* BEGIN Vexora Code for page search engine ********* -->\n"
      "<form name=\"psearform\" action=\"\" onSubmit=\"psearch(document.psearform, "
      "parent.frames['self']); return false\">\n"
      "<p align=\"center\">\n"
      "<input type=\"text\" name=\"psearwords\" size=\"30\">&nbsp;<input type=\"submit\" "
      "value=\"Search Page\" ACCESSKEY=\"s\">\n"
      "<br><font size=2>(Press \"Alt+s\" to search page automatically)</font>\n"
      "<p align=\"left\">\n"
      "</form>\n"
      "<script LANGUAGE=\"JavaScript\" src=\"psearchfunc.js\"> </script>\n"
      "<!-- ********* END Vexora Code for page search engine ********* -->\n\n";

// Inserts block after the first opening body tag of the page, keeping the old
// page as page + ".bak". Every line of the new page ends in CR LF. On failure
// the page keeps its old content and report.message says why. The copy and
// the page are new files renamed into place: a symbolic link standing there
// is replaced, not written through, and report.message says so.
bool InsertPageBlock(const QString &pagePath, const QByteArray &block, const BuildReport &report,
    const Translator &translator);

// The shipped page search script: JS/psearchfunc.js of the script folder.
QString PageSearchSourcePath(const QString &scriptFolder);

// The psearchfunc.js written beside a page, made from the shipped source (the
// escaped script on one or more lines): one line, without a final line break.
QByteArray PageSearchScript(const QByteArray &source);

// Adds the page search engine to the chosen pages: the block into each page
// and psearchfunc.js into each page's folder. A page that cannot be changed
// does not stop the others; a script that cannot be written ends the command.
// Returns true when every page's script was written.
bool CreatePageSearchEngine(const QStringList &pages, const QString &scriptFolder,
    const Translator &translator, const BuildReport &report);

} // namespace build
} // namespace vexora
