#pragma once

#include <QString>
#include <QStringList>

namespace vexora::build {

// Where the inserted search box sends the words: to the search engine's
// search page, or to the page it stands on, which then shows the results.
enum class SubmitMode { SearchPage = 0, Itself = 1 };

// The search form of a template's search page (the form named formSear),
// its lines joined by "\n" and its closing tag ending in "</form>". Empty
// when the page holds no such form, or one that never closes.
QString ExtractSearchForm(const QString &templateText);

// The form with an empty action, so that it submits to the page it stands
// on. A form whose opening tag has no action is returned unchanged.
QString ClearFormAction(const QString &formCode);

// The lines that load the data file and the search script into a page that
// searches itself, joined by "\n". A database engine (PHP with MySQL) reads
// no data file.
QString SearchIncludeLines(int scriptType, bool useDatabase);

// The search form code of a template page: the form, and for a page that
// searches itself the form with an empty action followed by the include lines.
// Empty when the template page holds no search form.
QString SearchFormCode(
    const QString &templateText, int scriptType, bool useDatabase, SubmitMode mode);

// The form code as a page to preview: the JavaScript includes left out (the
// preview shows the form, it runs nothing).
QString FormPreviewHtml(const QString &formCode, int scriptType);

// The template sets of a script type: the sub-folders of the shipped and the
// user's template folders, once each, sorted without regard to case.
QStringList TemplateSetNames(
    const QString &templateFolder, const QString &userTemplateFolder, int scriptType);
// The search page of a set ("<folder>/JS/Simple/search.html"); the user's set
// of that name wins over the shipped one, as in the build.
QString TemplateSearchPage(const QString &templateFolder, const QString &userTemplateFolder,
    int scriptType, const QString &setName);

} // namespace vexora::build
