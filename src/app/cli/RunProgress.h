#pragma once

#include "app/CommandLine.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QObject>
#include <QString>

#include <cstdio>
#include <map>

namespace vexora {
class IndexingController;
class VexoraApp;
} // namespace vexora

namespace vexora::cli {

// What the index, build, upload and run commands tell while they work: on a
// terminal one line that is redrawn in place (files done, errors, rate, and
// the time left when the number of files is known), otherwise plain lines at
// each step's end and now and then while a step goes on. Error lines of the
// run come before it; the whole log with --verbose.
class RunProgress : public QObject
{
    Q_OBJECT
public:
    struct Settings
    {
        FILE *stream = stderr; // the progress and the error lines
        bool terminal = false;
        bool quiet = false; // nothing but the last error of a failed project
        bool verbose = false; // the log lines of the run
        FILE *logStream = stdout;
    };

    RunProgress(VexoraApp &app, IndexingController &indexing, Settings settings);

    // A step of the open project begins. `total` is the number of files a
    // folder run is expected to index (0: unknown).
    void beginIndexing(int total);
    void beginBuilding();
    void beginUploading();
    // Tells the outcome of each project of the list that ended since the last
    // call (after its steps, or when it could not be opened).
    void reportEnded(const AutoRunList &list);
    // A line of its own above the progress line.
    void printAbove(const QString &text);
    // The summary of the run for --json.
    QJsonArray summary(const AutoRunList &list) const;

private:
    struct Project
    {
        int files = 0;
        int errors = 0;
        int built = -1; // files the build made; -1 not built
        int uploaded = -1; // files sent; -1 not uploaded
        int uploadFailed = 0;
        qint64 milliseconds = 0;
        QString lastError;
        QString lastLine; // of the log, which tells why a project could not open
        QElapsedTimer clock; // from its first step
        bool reported = false;
    };

    enum class Step { None, Indexing, Building, Uploading };
    Project &current();
    void beginStep(Step step, const QString &text);
    void onError(const QString &message);
    // An error line or a note among the plain lines: "NAME: KIND: message".
    void printPlainLine(const char *kind, const QString &message);
    void onLogLine(const QString &line);
    void update(bool force = false);
    void showLine(const QString &text);
    void endStep(const QString &text);
    QString indexingText() const;

    VexoraApp &m_app;
    IndexingController &m_indexing;
    Settings m_settings;
    std::map<QString, Project> m_projects;
    Step m_step = Step::None;
    QString m_name;
    int m_total = 0;
    int m_buildPercent = 0;
    QElapsedTimer m_stepClock;
    QElapsedTimer m_sinceShown;
    bool m_lineShown = false; // a terminal line waits to be redrawn or ended
};

// The number of files a folder run of the open project will look at, counted
// by the names its types index (0 for a crawl).
int expectedFolderFiles(VexoraApp &app);

} // namespace vexora::cli
