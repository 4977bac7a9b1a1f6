#pragma once

#include "app/VexoraApp.h"
#include "support/ScriptedDialogs.h"
#include "support/TempHome.h"

#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace vexora::test {

// The program itself run as a child process, the way a user runs its commands
// from a shell: without a display, in a scratch user folder and profile of its
// own, with its output read back from its standard streams.
class ProgramRun : public ::testing::Test
{
protected:
    struct Result
    {
        int status = -1; // -1: ended by a signal
        QString out;
        QString err;
    };

    // The environment of every run; tests may add to it.
    QProcessEnvironment environment() const;
    Result run(const QStringList &arguments, const QByteArray &input = {}) const;
    // A command that must succeed: its standard output.
    QString ok(const QStringList &arguments, const QByteArray &input = {}) const;
    // One option's value as "vexora get" prints it, without the line end.
    QString get(const QString &project, const QString &section, const QString &key) const;

    // A small site in the scratch folder: two pages.
    QString site() const;
    QString optionsFile(const QString &project) const;
    // The program's objects over the same folders, as the window has them.
    std::unique_ptr<VexoraApp> windowApp(ScriptedDialogs &dialogs) const;

    TempDir home;
};

} // namespace vexora::test
