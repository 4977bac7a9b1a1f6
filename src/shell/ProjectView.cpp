/*
 * Shows the current project as a rich-text summary in one selectable label: the project name as a
 * heading, then what it indexes, its script type and its output directory, or a note that the
 * project is not open. The constructor sets up the label and calls refresh once. The view reads
 * the application's project and options only inside refresh, so refresh must be called again after
 * they change. Every piece of text taken from the project or from a translation is HTML-escaped
 * before it goes into the markup.
 */
#include "shell/ProjectView.h"

#include "app/VexoraApp.h"

#include <QFile>
#include <QLabel>
#include <QVBoxLayout>

namespace vexora {

namespace {

// Picks one list of sources by the two mode fields. IndexSiteNumMode 0 gives only OneFolderUrl.
// Otherwise MultipleSitesMode 0 gives the website addresses, and any other value gives the
// folders. Empty entries are dropped and each remaining one is escaped, then joined with <br>. A
// list with no non-empty entries yields an empty string, which refresh replaces with a note.
QString sources(const ProjectOptions &options)
{
    QStringList items;
    if (options.IndexSiteNumMode == 0) {
        items.append(QString::fromUtf8(options.OneFolderUrl));
    } else if (options.MultipleSitesMode == 0) {
        for (const INDEXWEBSITESNODE &site : options.IndexWebsites)
            items.append(QString::fromUtf8(site.address));
    } else {
        for (const INDEXFOLDERSNODE &folder : options.IndexFolders)
            items.append(QString::fromUtf8(folder.folder));
    }
    // QString() compares equal to an empty string here, so this removes entries that are empty as
    // well as null ones.
    items.removeAll(QString());
    QStringList escaped;
    for (const QString &item : items)
        escaped.append(item.toHtmlEscaped());
    return escaped.join(QStringLiteral("<br>"));
}

} // namespace

ProjectView::ProjectView(VexoraApp &app, QWidget *parent)
    : QWidget(parent), m_app(app), m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("ProjectView"));
    m_text->setObjectName(QStringLiteral("ProjectSummary"));
    m_text->setTextFormat(Qt::RichText);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addStretch();
    refresh();
}

void ProjectView::refresh()
{
    // The name is escaped before the branch so that the heading appears in both the closed and the
    // open summary.
    const QString name = m_app.CurProject().toHtmlEscaped();
    if (!m_app.ProjectOpen()) {
        m_text->setText(QStringLiteral("<h2>%1</h2><p>%2</p>")
                                .arg(name, m_app.Translate("The project is not open.").toHtmlEscaped()));
        return;
    }
    const ProjectOptions &options = m_app.options();
    static const char *const kScripts[] = {"JavaScript", "ASP", "PHP"};
    // A ScriptType outside 0..2 falls back to 0, so kScripts is never indexed out of range. For
    // example, a stored 5 is shown as JavaScript.
    const int script = options.ScriptType >= 0 && options.ScriptType <= 2 ? options.ScriptType : 0;
    const QString source = sources(options);
    // All seven placeholders are filled in one multi-argument arg call, so a "%N" inside a project
    // name or path is not substituted again. source is already escaped by sources() and is
    // inserted as is, while the output path is decoded with the local file-name encoding and then
    // escaped.
    m_text->setText(QStringLiteral("<h2>%1</h2><table cellspacing=6>"
                                   "<tr><td><b>%2</b></td><td>%3</td></tr>"
                                   "<tr><td><b>%4</b></td><td>%5</td></tr>"
                                   "<tr><td><b>%6</b></td><td>%7</td></tr></table>")
                            .arg(name, m_app.Translate("Index").toHtmlEscaped(),
                                 source.isEmpty() ? m_app.Translate("Nothing to index yet.").toHtmlEscaped()
                                                  : source,
                                 m_app.Translate("Script").toHtmlEscaped(),
                                 QLatin1String(kScripts[script]),
                                 m_app.Translate("Output Directory").toHtmlEscaped(),
                                 QFile::decodeName(options.OutputPath).toHtmlEscaped()));
}

} // namespace vexora
