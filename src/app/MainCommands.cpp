/*
 * Carries out main-window commands that need only the application's dialogs and settings: running
 * and uploading the search engine, adding page search to chosen pages, opening the support and
 * help links, and building the about texts. Each command checks what it needs first (an open
 * project, built output or a present system file) and reports a failure through app.dialogs()
 * before it stops. Two commands write back into app.settings(): RunSearchEngine keeps the last
 * address given for each engine kind, and UploadSearchEngine keeps the after-build action.
 */
#include "app/MainCommands.h"

#include "app/Dialogs.h"
#include "app/ListFileCommands.h"
#include "app/UploadController.h"
#include "app/VexoraApp.h"
#include "generator/PageSearch.h"
#include "platform/FileSystem.h"

#include <QFile>
#include <QUrl>

namespace vexora {

// Types 1 and 2 name the server-side pages, and RunSearchEngine asks for a web address only for
// those two. Every other value names the HTML page, which is opened straight from disk.
QString searchPageName(int scriptType)
{
    switch (scriptType) {
    case 1:
        return QStringLiteral("search.asp");
    case 2:
        return QStringLiteral("search.php");
    default:
        return QStringLiteral("search.html");
    }
}

namespace {

void systemFileDamaged(VexoraApp &app)
{
    app.dialogs().message(app.translator().TranslateKey(
                                  "The system file is damaged!You must reinstall this software.",
                                  "The system file is damaged!\nYou must reinstall this software."),
                          MessageIcon::Warning);
}

} // namespace

bool RunSearchEngine(VexoraApp &app)
{
    // Returns false without a message of its own.
    if (!app.ProjectOpen())
        return false;
    // The project is saved even when the checks below then stop the command.
    app.projects().Save();
    const ProjectOptions &options = app.options();
    // OutputPath is stored as bytes. decodeName turns it into a path in the local encoding, and
    // the trailing separator lets the page names be appended directly.
    const QString output = fs::withTrailingSeparator(QFile::decodeName(options.OutputPath));
    const QString searchPage = output + searchPageName(options.ScriptType);
    const QString framePage = output + QStringLiteral("framesearch.html");
    const bool resultFrame = options.OutputWindowType == 2;
    // In frame mode both the search page and framesearch.html must exist, although only the frame
    // page is opened.
    if (!fs::exists(searchPage) || (resultFrame && !fs::exists(framePage))) {
        app.dialogs().message(app.Translate("To run the search engine, you must build the search "
                                            "engine first. Just press \"Build\" toolbar button to "
                                            "start building."),
                              MessageIcon::Warning);
        return false;
    }
    // An engine that is neither type 1 nor type 2 runs from disk, so the built page itself is
    // opened.
    if (options.ScriptType != 1 && options.ScriptType != 2)
        return app.dialogs().openExternal(resultFrame ? framePage : searchPage);

    GlobalSettings &settings = app.settings();
    // This is a reference into the settings, so the address entered below is written back there.
    // Frame mode has one slot shared by both kinds, and otherwise ASP and PHP each have their own
    // slot.
    QString &stored = resultFrame ? settings.RunSearchURLFrame
                                  : (options.ScriptType == 1 ? settings.RunSearchURLASP
                                                             : settings.RunSearchURLPHP);
    TextInputRequest request;
    request.title = app.Translate("Input Web Address", kTitleBuffer);
    request.label = app.Translate("Web Address") + QLatin1Char(':');
    request.prompt = options.ScriptType == 1
            ? app.Translate("To run the asp search engine, you need to upload the files generated "
                            "to your website or publish the output path in the IIS or PWS and "
                            "input the URL here.")
            : app.Translate("To run the php search engine, you need to install it to your website "
                            "or local computer and input the URL here. Please see the generated "
                            "file \"readme.txt\".");
    request.initial = stored;
    const std::optional<QString> address = app.dialogs().inputText(request);
    // A cancel or an all-blank entry stops here and leaves the stored address as it was.
    if (!address || address->trimmed().isEmpty())
        return false;
    // The address is stored before it is opened, so it is kept even when it cannot be opened.
    stored = address->trimmed();
    return app.dialogs().openExternal(stored);
}

QString supportMailto(const VexoraApp &app)
{
    // The subject and body are encoded so that the title's blanks and any "&"
    // of a translation cannot end the address early.
    const QString title = app.AppTitleVersion();
    // Percent-encodes the UTF-8 of the text. For example, a blank becomes "%20" and "&" becomes
    // "%26".
    const auto encoded = [](const QString &text) {
        return QString::fromLatin1(QUrl::toPercentEncoding(text));
    };
    // The support address is inserted exactly as stored, without encoding.
    return QStringLiteral("mailto:%1?subject=%2&body=%3")
            .arg(app.settings().SupportEmail,
                 encoded(app.Translate("Questions about") + QLatin1Char(' ') + title),
                 encoded(app.Translate("Hello, I have some questions about") + QLatin1Char(' ')
                         + title));
}

bool SupportEmail(VexoraApp &app)
{
    return app.dialogs().openExternal(supportMailto(app));
}

bool SupportHomepage(VexoraApp &app)
{
    return app.dialogs().openExternal(app.settings().MakerWebsite);
}

bool HelpContents(VexoraApp &app)
{
    // A missing help file is reported as a damaged installation instead of being opened.
    if (!fs::exists(app.folders().helpFile)) {
        systemFileDamaged(app);
        return false;
    }
    return app.dialogs().openExternal(app.folders().helpFile);
}

void CreatePageSearchEngineCommand(VexoraApp &app)
{
    const QString scriptFolder = app.folders().scriptFolder;
    // The page search source is checked before any page is asked for, so the user is not asked to
    // choose pages when it is missing.
    if (!fs::exists(build::PageSearchSourcePath(scriptFolder))) {
        systemFileDamaged(app);
        return;
    }
    FileDialogRequest request;
    request.title = plainCaption(app.Translate("&Create Page Search Engine", kTitleBuffer));
    request.filter = QLatin1String(kWebPagesFilter);
    const std::optional<QStringList> pages = app.dialogs().openFiles(request);
    // Only a cancelled dialog stops here. Whatever list the dialog returns is passed on to
    // CreatePageSearchEngine.
    if (!pages)
        return;
    build::BuildReport report;
    // Every message of the build is shown as a warning box.
    report.message = [&app](const QString &text) { app.dialogs().message(text, MessageIcon::Warning); };
    build::CreatePageSearchEngine(*pages, scriptFolder, app.translator(), report);
}

QString aboutMenuText(const VexoraApp &app)
{
    // For example, "About" and the title "Vexora" give "About Vexora...". The dots are part of the
    // menu text.
    return QStringLiteral("%1 %2...").arg(app.Translate("About", kTitleBuffer), app.AppTitle());
}

QString aboutText(const VexoraApp &app)
{
    return QStringLiteral("%1\n\n%2\n%3")
            .arg(app.AppTitleVersion(),
                 app.Translate("Builds a search engine for your web site: indexes its pages, "
                               "writes the search page and its data, and uploads them."),
                 app.settings().MakerWebsite);
}

} // namespace vexora

namespace vexora {

bool UploadSearchEngine(VexoraApp &app, UploadController &upload, const QStringList &ticked)
{
    UploadFilesRequest request;
    request.folder = QFile::decodeName(app.options().OutputPath);
    request.ticked = ticked;
    request.showAfterBuild = app.settings().ActAfterBuild == 1;
    // The dialog's box is applied to the settings before any button is acted on, so Exit and
    // Configure FTP also keep its state. For example, action 0 ticked becomes 1, and 1 unticked
    // becomes 0.
    const UploadFilesChoice choice = app.dialogs().chooseUploadFiles(request);
    // Opening the output folder (2) stays when the box is left unticked.
    if (choice.showAfterBuild)
        app.settings().ActAfterBuild = 1;
    else if (app.settings().ActAfterBuild == 1)
        app.settings().ActAfterBuild = 0;
    switch (choice.button) {
    case UploadFilesChoice::Button::Upload:
        return upload.StartUpload(choice.folder, choice.names);
    case UploadFilesChoice::Button::ConfigFtp:
        // Asks the listeners to open the FTP options. Nothing is uploaded, so the command returns
        // false.
        Q_EMIT upload.optionsRequested();
        return false;
    case UploadFilesChoice::Button::Exit:
        return false;
    }
    // Reached only for a button value outside the three listed.
    return false;
}

} // namespace vexora
