#pragma once

#include "app/IndexingService.h"
#include "app/VexoraApp.h"
#include "support/ScriptedDialogs.h"
#include "support/TempHome.h"

#include <memory>

namespace vexora::test {

// Indexing whose starts are recorded and succeed or fail as the test says.
class ScriptedIndexing : public IndexingService
{
public:
    explicit ScriptedIndexing(VexoraApp &app) : m_app(app) {}

    bool startSucceeds = true;
    QStringList started; // the current project at every start
    bool running = false;
    int stops = 0;

    bool StartIndexing(bool) override
    {
        started.append(m_app.CurProject());
        running = startSucceeds;
        return startSucceeds;
    }
    void StopIndexing() override
    {
        ++stops;
        running = false;
    }
    bool isIndexing() const override { return running; }
    bool isBuilding() const override { return building; }
    bool building = false;

private:
    VexoraApp &m_app;
};

// A whole application in a scratch home: the resources staged in the build
// tree, a user folder and a profile of its own, dialogs answered by the test.
class AppFixture
{
public:
    explicit AppFixture(bool initialize = true);

    QString home() const { return m_home.path(); }
    QString projectsDir() const { return m_home.file(QStringLiteral("user/Projects/")); }
    // Creates a project folder, optionally with an Options.ini.
    void makeProject(const QString &name, const QByteArray &optionsIni = {}) const;
    // Removes the shipped translations from the language folder, but English.ini
    // and those named (file names), so that tests of the language lists do not
    // change with each language shipped.
    void keepShippedLanguages(const QStringList &files) const;
    // Recreates the application over the same folders, as a new start would.
    void restart(bool initialize = true);

    TempDir m_home;
    ProgramFolders folders;
    SystemLocale locale;
    ScriptedDialogs dialogs;
    std::unique_ptr<VexoraApp> app;
    std::unique_ptr<ScriptedIndexing> indexing;
};

} // namespace vexora::test
