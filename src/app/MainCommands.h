#pragma once

#include <QString>
#include <QStringList>

namespace vexora {

class UploadController;
class VexoraApp;

// The commands of the main window that need no window of their own. Each asks
// and reports through the application's dialogs.

// The search page a build writes for the engine (ScriptType).
QString searchPageName(int scriptType);

// Saves the open project and opens its built search page: a JavaScript engine
// from the output folder, an ASP or PHP engine at the address the user gives
// (kept for the next run). False when nothing was opened.
bool RunSearchEngine(VexoraApp &app);

// The e-mail to the maker's support address, ready for the mail program.
QString supportMailto(const VexoraApp &app);
bool SupportEmail(VexoraApp &app);
bool SupportHomepage(VexoraApp &app);
// Opens the help contents in the browser.
bool HelpContents(VexoraApp &app);

// Chooses web pages and adds the page search engine to each of them.
void CreatePageSearchEngineCommand(VexoraApp &app);

// The upload files dialog on the output folder with these names ticked (the
// standard output names for the upload command, a build's files after a build),
// then the upload of what was chosen there. Its "Show upload dialog when
// building finished" box sets the after-build action on any button. False when
// nothing was sent.
bool UploadSearchEngine(VexoraApp &app, UploadController &upload, const QStringList &ticked);

// "About Vexora Professional..." and the about box's text.
QString aboutMenuText(const VexoraApp &app);
QString aboutText(const VexoraApp &app);

} // namespace vexora
