// The search box insertion as the Insert Search Box dialog does it, for the
// browser and PHP tests: the form code of a template's search page, pasted
// into a page right before its "</body>" (where a user clicks) and saved
// with the dialog's own load and save.
//
//   insert_search_box <template folder> <script type 0|1|2> <submit mode 0|1> <use database 0|1>
//   <page>

#include "generator/SearchFormCode.h"
#include "generator/WebPageFile.h"
#include "platform/Translator.h"

#include <QCoreApplication>

#include <cstdio>

using namespace vexora;
using namespace vexora::build;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        std::fprintf(
            stderr, "usage: %s <template folder> <type> <mode> <database> <page>\n", argv[0]);
        return 2;
    }
    const int type = args[2].toInt();
    WebPageText templatePage;
    WebPageText page;
    QString why;
    if (!LoadWebPage(
            TemplateSearchPage(args[1], {}, type, QStringLiteral("Simple")), &templatePage, &why)
        || !LoadWebPage(args[5], &page, &why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    const QString code = SearchFormCode(templatePage.text, type, args[4] == u"1",
        args[3] == u"1" ? SubmitMode::Itself : SubmitMode::SearchPage);
    const qsizetype body = page.text.indexOf(QLatin1String("</body>"), 0, Qt::CaseInsensitive);
    if (code.isEmpty() || body < 0) {
        std::fprintf(stderr, "no form code, or no </body> in the page\n");
        return 1;
    }
    QString text = page.text;
    text.insert(body, code);
    if (!SaveWebPage(args[5], page, text, Translator(), &why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    return 0;
}
