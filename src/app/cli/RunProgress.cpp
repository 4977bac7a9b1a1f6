/*
 * Reports the progress of a run of projects on a stream. The constructor connects to signals from
 * the app, its log, the project manager, the indexing controller, the build and the upload. Those
 * signals begin and end steps and add to per-project records, which are kept in a map keyed by
 * project name. While a step is open, update redraws its line whenever files are counted or the
 * timer fires. On a terminal that line is rewritten in place, and printAbove clears it before
 * writing any other line, then redraws it. reportEnded and summary read the records once projects
 * end, and expectedFolderFiles counts the files beforehand so indexing can show a total.
 */
#include "app/cli/RunProgress.h"

#include "app/IndexingController.h"
#include "app/VexoraApp.h"
#include "app/cli/CommandContext.h"
#include "indexing/PageText.h"
#include "util/DisplayText.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include <sys/ioctl.h>
#include <unistd.h>

namespace vexora::cli {

namespace {

// How often a terminal line is redrawn, and a plain line written while a step
// goes on.
constexpr qint64 kRedrawMs = 200;
constexpr qint64 kPlainLineMs = 10000;

// Under a minute it shows one decimal, so 1500 gives "1.5 s". Above that it shows whole minutes
// and seconds, so 75400 gives s = 75 and "1 min 15 s", and the fraction is dropped.
QString seconds(qint64 milliseconds)
{
    if (milliseconds < 60000)
        return QStringLiteral("%1 s").arg(double(milliseconds) / 1000.0, 0, 'f', 1);
    const qint64 s = milliseconds / 1000;
    return QStringLiteral("%1 min %2 s").arg(s / 60).arg(s % 60);
}

// Whole seconds, at least one: the time left is a guess.
QString timeLeft(double seconds)
{
    // Rounds up, so 125.3 becomes 126 and shows as "2 min 6 s". A value near zero such as 0.2
    // still shows "1 s".
    const qint64 s = std::max<qint64>(1, qint64(std::ceil(seconds)));
    return s < 60 ? QStringLiteral("%1 s").arg(s)
                  : QStringLiteral("%1 min %2 s").arg(s / 60).arg(s % 60);
}

// Asks the terminal for its column count with TIOCGWINSZ. If the call fails, or it reports 10
// columns or fewer, the width is taken as 80.
int terminalWidth(FILE *stream)
{
    winsize size {};
    if (::ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 10)
        return size.ws_col;
    return 80;
}

// Yields "1 file" for 1, and "0 files" or "3 files" otherwise.
QString plural(int count, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

} // namespace

// Only two option sets give folders to count: mode 0 with a local OneFolderUrl, or mode 1 with
// MultipleSitesMode 1 listing IndexFolders. Any other setting leaves the list empty and returns 0.
// Names are classified with the project's own type settings.
int expectedFolderFiles(VexoraApp &app)
{
    const ProjectOptions &o = app.options();
    QByteArrayList folders;
    if (o.IndexSiteNumMode == 0 && isLocalPath(o.OneFolderUrl))
        folders << o.OneFolderUrl;
    else if (o.IndexSiteNumMode == 1 && o.MultipleSitesMode == 1)
        for (const INDEXFOLDERSNODE &node : o.IndexFolders)
            folders << node.folder;
    PageTextSettings types;
    types.HtmlFileType = o.HtmlFileType;
    types.TextFileType = o.TextFileType;
    types.MultimediaType = o.MultimediaType;
    types.SelCodePage = o.SelCodePage;
    const PageText pageText(types);
    int total = 0;
    // The folder is taken by value so "~/" can be rewritten. "~/docs" becomes the home path plus
    // "/docs", because mid(1) keeps the slash.
    for (QByteArray folder : folders) {
        if (folder.startsWith("~/"))
            folder = QFile::encodeName(QDir::homePath()) + folder.mid(1);
        int inFolder = 0;
        // Walks subfolders and hidden files too. Only files are listed, so directories are never
        // counted.
        QDirIterator it(
            QFile::decodeName(folder), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const DocumentType type = pageText.ClassifyFileName(it.next()).type;
            // A file without an extension is counted only when IndexNoType is set.
            if (type != NotIndexed && (type != NoExtension || o.IndexNoType != 0))
                ++inFolder;
        }
        // The cap applies to each folder on its own: two folders of 500 files with a cap of 300
        // give 600.
        if (o.RestrictNumOfIndexFiles != 0)
            inFolder = std::min(inFolder, o.NumOfRestrictIndexFiles);
        total += inFolder;
    }
    return total;
}

// The connected signals drive the steps. Progress and upload-start signals begin a step if none is
// open, and the finished signals end it. Building and uploading therefore need no begin call from
// the caller.
RunProgress::RunProgress(VexoraApp &app, IndexingController &indexing, Settings settings)
    : m_app(app)
    , m_indexing(indexing)
    , m_settings(settings)
{
    connect(&app, &VexoraApp::errorLogged, this, &RunProgress::onError);
    connect(&app, &VexoraApp::noticeLogged, this,
        [this](const QString &message) { printPlainLine("note", message); });
    connect(&app.log(), &OutputLogModel::written, this,
        [this](const QString &line, int) { onLogLine(line); });
    // Opening a project switches the record that current() writes to. It also drops any step left
    // open, so no end line is written for that step.
    connect(&app.projects(), &ProjectManager::projectOpened, this, [this](const QString &name) {
        m_name = name;
        m_step = Step::None;
    });
    IndexFilesModel &files = indexing.indexFiles();
    // Each counted signal is only a chance to redraw; update decides whether the line is shown.
    connect(&files, &IndexFilesModel::counted, this, [this] { update(); });
    connect(&indexing, &IndexingController::indexingFinished, this, [this](int filesIndexed) {
        current().files = filesIndexed;
        endStep(
            QStringLiteral("indexed %1, %2, in %3")
                .arg(plural(filesIndexed, "file", "files"),
                    plural(current().errors, "error", "errors"), seconds(m_stepClock.elapsed())));
    });
    BuildController &build = indexing.build();
    connect(&build, &BuildController::progressChanged, this, [this](int percent) {
        if (m_step != Step::Building)
            beginBuilding();
        m_buildPercent = percent;
        update();
    });
    // The count reaches the record only if this signal arrives before buildEnded writes the line
    // that reads it.
    connect(&build, &BuildController::buildingFinished, this,
        [this](const QStringList &created) { current().built = int(created.size()); });
    // Begins Building when no progress signal came. Without it, endStep would find Step::None and
    // print nothing.
    connect(&build, &BuildController::buildEnded, this, [this](bool completed) {
        if (m_step != Step::Building)
            beginBuilding();
        endStep(completed
                ? QStringLiteral("built %1 in %2")
                      .arg(plural(current().built, "file", "files"), seconds(m_stepClock.elapsed()))
                : QStringLiteral("the build did not complete"));
    });
    publish::TransferManager &upload = build.upload().manager();
    connect(&upload, &publish::TransferManager::uploadStarted, this, [this] {
        if (m_step != Step::Uploading)
            beginUploading();
    });
    connect(
        &build.upload(), &UploadController::uploadFinished, this, [this](int finished, int failed) {
            // Only successes count as uploaded: 10 finished with 2 failed gives "sent 8 files, 2
            // failed".
            current().uploaded = finished - failed;
            current().uploadFailed = failed;
            endStep(QStringLiteral("sent %1%2 in %3")
                        .arg(plural(finished - failed, "file", "files"),
                            failed ? QStringLiteral(", %1 failed").arg(failed) : QString(),
                            seconds(m_stepClock.elapsed())));
        });
    // The timer, owned by this object, forces redraws. On a terminal it fires every 200 ms so the
    // rate and time left keep moving; otherwise every 10 s as a sign of life during long steps.
    auto *timer = new QTimer(this);
    timer->setInterval(int(m_settings.terminal ? kRedrawMs : kPlainLineMs));
    connect(timer, &QTimer::timeout, this, [this] { update(true); });
    timer->start();
}

// operator[] creates an empty record for a new name, with zero counts and -1 for built and
// uploaded.
RunProgress::Project &RunProgress::current()
{
    return m_projects[m_name];
}

// The project clock starts only at its first step, so a project's time covers all of its steps.
void RunProgress::beginStep(Step step, const QString &text)
{
    m_step = step;
    m_stepClock.start();
    Project &project = current();
    if (!project.clock.isValid())
        project.clock.start();
    showLine(text);
}

void RunProgress::beginIndexing(int total)
{
    m_total = total;
    beginStep(Step::Indexing, QStringLiteral("indexing"));
}

void RunProgress::beginBuilding()
{
    m_buildPercent = 0;
    beginStep(Step::Building, QStringLiteral("building"));
}

void RunProgress::beginUploading()
{
    beginStep(Step::Uploading, QStringLiteral("uploading"));
}

// This method is const and cannot use operator[], so it looks the record up with find and shows 0
// errors when none exists. Elapsed time is at least 1 ms, so the rate never divides by zero.
// Example: 300 of 1000 files after 20 s gives 15.0 files/s, and 700 / 15 = 46.7, shown as "about
// 47 s left". The time left appears only while 0 < done < total, so the rate is then above zero.
QString RunProgress::indexingText() const
{
    const IndexFilesModel &files = m_indexing.indexFiles();
    const int done = files.done();
    const auto found = m_projects.find(m_name);
    const int errors = found == m_projects.end() ? 0 : found->second.errors;
    const double elapsed = std::max<qint64>(m_stepClock.elapsed(), 1) / 1000.0;
    const double rate = done / elapsed;
    QString text = m_total > 0 ? QStringLiteral("indexing %1/%2 files").arg(done).arg(m_total)
                               : QStringLiteral("indexing %1").arg(plural(done, "file", "files"));
    text += QStringLiteral(", %1, %2 files/s")
                .arg(plural(errors, "error", "errors"))
                .arg(rate, 0, 'f', 1);
    if (m_total > 0 && done > 0 && done < m_total)
        text += QStringLiteral(", about %1 left").arg(timeLeft((m_total - done) / rate));
    return text;
}

// Shows nothing while quiet or when no step is open. An unforced call within the interval since
// the last line was shown is dropped.
void RunProgress::update(bool force)
{
    if (m_settings.quiet || m_step == Step::None)
        return;
    const qint64 every = m_settings.terminal ? kRedrawMs : kPlainLineMs;
    // The first file done is always shown: the line tells at once what the
    // run is at, even when it is over before the next redraw.
    if (m_step == Step::Indexing && m_indexing.indexFiles().done() == 1)
        force = true;
    if (!force && m_sinceShown.isValid() && m_sinceShown.elapsed() < every)
        return;
    switch (m_step) {
    case Step::Indexing:
        showLine(indexingText());
        break;
    case Step::Building:
        showLine(QStringLiteral("building %1%").arg(m_buildPercent));
        break;
    case Step::Uploading:
        showLine(QStringLiteral("uploading, %1").arg(seconds(m_stepClock.elapsed())));
        break;
    case Step::None:
        break;
    }
}

// Each shown line restarts the throttle clock used by update. The project name and the text pass
// through ShowControls together.
void RunProgress::showLine(const QString &text)
{
    m_sinceShown.start();
    if (m_settings.quiet)
        return;
    QString line = ShowControls(m_name + QStringLiteral(": ") + text);
    if (!m_settings.terminal) {
        printText(m_settings.stream, line + QLatin1Char('\n'));
        return;
    }
    // One line, never wrapped, redrawn in place.
    const int width = terminalWidth(m_settings.stream) - 1;
    if (line.size() > width)
        line = line.left(width);
    // "\r\x1b[K" returns to column 0 and erases the line, so a shorter line leaves no characters
    // of the longer one before it.
    printText(m_settings.stream, QStringLiteral("\r\x1b[K") + line);
    m_lineShown = true;
}

// Does nothing if no step is open, so a repeated end signal prints nothing. The step is set to
// None first so the timer stops redrawing. On a terminal the newline keeps the outcome line and
// lets the next line start below it.
void RunProgress::endStep(const QString &text)
{
    if (m_step == Step::None)
        return;
    m_step = Step::None;
    if (m_settings.quiet)
        return;
    showLine(text);
    if (m_settings.terminal) {
        printText(m_settings.stream, QStringLiteral("\n"));
        m_lineShown = false;
    }
}

// Clears a pending terminal line before writing the text, then forces a redraw of the progress
// line below it.
void RunProgress::printAbove(const QString &text)
{
    QString out = text + QLatin1Char('\n');
    if (m_lineShown) {
        out.prepend(QStringLiteral("\r\x1b[K"));
        m_lineShown = false;
    }
    printText(m_settings.stream, out);
    update(true);
}

// Errors are counted even when quiet or verbose, because reportEnded and summary use the count.
void RunProgress::onError(const QString &message)
{
    Project &project = current();
    ++project.errors;
    project.lastError = message;
    printPlainLine("error", message);
}

// A CRLF in the message becomes a space, so "a\r\nb" is shown as "a b" on one line.
void RunProgress::printPlainLine(const char *kind, const QString &message)
{
    // The whole log shows it already.
    if (m_settings.quiet || m_settings.verbose)
        return;
    // A message may name what a site sent: it is shown, never acted on.
    printAbove(ShowControls(QStringLiteral("%1: %2: %3")
                                .arg(m_name, QLatin1String(kind),
                                     QString(message).replace(QLatin1String("\r\n"), QLatin1String(" ")))));
}

// Every nonblank log line is kept, trimmed, as lastLine, which reportEnded uses when a project
// fails without an error. The line is printed only with verbose. If it goes to the same stream as
// a shown progress line, it is written above that line; otherwise it goes straight to logStream.
void RunProgress::onLogLine(const QString &line)
{
    QString text = ShowControls(line);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (!text.trimmed().isEmpty())
        current().lastLine = text.trimmed();
    if (!m_settings.verbose)
        return;
    if (m_lineShown && m_settings.logStream == m_settings.stream) {
        printAbove(text);
        return;
    }
    printText(m_settings.logStream, text + QLatin1Char('\n'));
}

// The caller may pass the whole list on each call. Only Finished and Failed entries are handled,
// and the reported flag lets each one through once. The project's time is frozen here. A failure
// with no error message takes the last log line as its reason.
void RunProgress::reportEnded(const AutoRunList &list)
{
    for (const TASKPROJECTSNODE &entry : list) {
        if (entry.state != TASKPROJECTSNODE::Finished && entry.state != TASKPROJECTSNODE::Failed)
            continue;
        Project &project = m_projects[entry.name];
        if (project.reported)
            continue;
        project.reported = true;
        if (project.clock.isValid())
            project.milliseconds = project.clock.elapsed();
        if (project.lastError.isEmpty() && entry.state == TASKPROJECTSNODE::Failed)
            project.lastError = project.lastLine;
        const bool finished = entry.state == TASKPROJECTSNODE::Finished;
        // Quiet hides finished projects but still shows failures.
        if (m_settings.quiet && finished)
            continue;
        QString line = finished ? QStringLiteral("%1: finished").arg(entry.name)
                                : QStringLiteral("%1: failed").arg(entry.name);
        // Why, unless its error lines said it already.
        if (!finished && !project.lastError.isEmpty() && (m_settings.quiet || project.errors == 0))
            line += QStringLiteral(": ") + project.lastError;
        printAbove(line);
    }
}

// An entry with no record gets a default Project. Any state other than Finished reads "failed".
// Built and uploaded of -1 become JSON null, and uploadFailed and lastError are left out when zero
// or empty.
QJsonArray RunProgress::summary(const AutoRunList &list) const
{
    QJsonArray out;
    for (const TASKPROJECTSNODE &entry : list) {
        const auto found = m_projects.find(entry.name);
        const Project project = found == m_projects.end() ? Project {} : found->second;
        QJsonObject item { { QStringLiteral("name"), entry.name },
            { QStringLiteral("status"),
                entry.state == TASKPROJECTSNODE::Finished ? QStringLiteral("finished")
                                                          : QStringLiteral("failed") },
            { QStringLiteral("files"), project.files },
            { QStringLiteral("errors"), project.errors },
            { QStringLiteral("seconds"), double(project.milliseconds) / 1000.0 } };
        item.insert(
            QStringLiteral("built"), project.built >= 0 ? QJsonValue(project.built) : QJsonValue());
        item.insert(QStringLiteral("uploaded"),
            project.uploaded >= 0 ? QJsonValue(project.uploaded) : QJsonValue());
        if (project.uploadFailed)
            item.insert(QStringLiteral("uploadFailed"), project.uploadFailed);
        if (!project.lastError.isEmpty())
            item.insert(QStringLiteral("lastError"), project.lastError);
        out.append(item);
    }
    return out;
}

} // namespace vexora::cli
