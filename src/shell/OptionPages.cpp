/*
 * Creates each option page with the application and hands it to the view under its page key and,
 * for tabbed pages, a tab key. The view appends entries, so the order of these calls is the order
 * of the navigation tree, and the first call becomes the view's current item. Pages with the same
 * page key, such as the Index and Output tabs, are grouped by the view under one top-level item.
 * The Script page is then wired to the Template page.
 */
#include "shell/OptionPages.h"

#include "shell/FilesPage.h"
#include "shell/IndexAdvancedPage.h"
#include "shell/IndexConnectionPage.h"
#include "shell/IndexFilterPage.h"
#include "shell/IndexGeneralPage.h"
#include "shell/IndexLoginPage.h"
#include "shell/IndexRestrictPage.h"
#include "shell/IndexSpiderPage.h"
#include "shell/IndexTypesPage.h"
#include "shell/OptionsView.h"
#include "shell/OutputAdvancedPage.h"
#include "shell/OutputDecoratePage.h"
#include "shell/OutputGeneralPage.h"
#include "shell/OutputLinksPage.h"
#include "shell/OutputTargetPage.h"
#include "shell/OutputTranslatePage.h"
#include "shell/OutputUploadPage.h"
#include "shell/ScriptPage.h"
#include "shell/SearchPage.h"
#include "shell/TemplatePage.h"

namespace vexora {

void addOptionPages(OptionsView &view, VexoraApp &app)
{
    // A null tab key makes the page a top-level item with no children.
    view.addPage("Files", nullptr, new FilesPage(app));
    view.addPage("Index", "General", new IndexGeneralPage(app));
    view.addPage("Index", "Advanced", new IndexAdvancedPage(app));
    view.addPage("Index", "Spider", new IndexSpiderPage(app));
    view.addPage("Index", "Connection", new IndexConnectionPage(app));
    view.addPage("Index", "Types", new IndexTypesPage(app));
    view.addPage("Index", "Restrict", new IndexRestrictPage(app));
    view.addPage("Index", "Filter", new IndexFilterPage(app));
    view.addPage("Index", "Login", new IndexLoginPage(app));
    // Kept in a variable so the Script page's signal can be connected to it after all pages are
    // added.
    auto *templates = new TemplatePage(app);
    view.addPage("Template", nullptr, templates);
    view.addPage("Output", "General", new OutputGeneralPage(app));
    view.addPage("Output", "Advanced", new OutputAdvancedPage(app));
    view.addPage("Output", "Decorate", new OutputDecoratePage(app));
    view.addPage("Output", "Upload", new OutputUploadPage(app));
    view.addPage("Output", "Target", new OutputTargetPage(app));
    view.addPage("Output", "Links", new OutputLinksPage(app));
    view.addPage("Output", "Translate", new OutputTranslatePage(app));
    view.addPage("Search", nullptr, new SearchPage(app));
    // Held for the same connection.
    auto *script = new ScriptPage(app);
    view.addPage("Script", nullptr, script);
    // The template sets shown are those of the script type chosen.
    QObject::connect(script, &ScriptPage::scriptTypeChanged, templates, &TemplatePage::setScriptType);
}

} // namespace vexora
