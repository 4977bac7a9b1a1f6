#include "support/ProgramRun.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace vexora::test {

QProcessEnvironment ProgramRun::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("VEXORA_HOME"), home.file(QStringLiteral("user")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.file(QStringLiteral("config")));
    env.insert(QStringLiteral("VEXORA_RESOURCES"), QStringLiteral(VEXORA_TEST_RESOURCES));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LC_MESSAGES"));
    return env;
}

ProgramRun::Result ProgramRun::run(const QStringList &arguments, const QByteArray &input) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(QStringLiteral(VEXORA_TEST_BINARY), arguments);
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(120000)) << arguments.join(' ').toStdString();
    Result r;
    r.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = QString::fromUtf8(process.readAllStandardOutput());
    r.err = QString::fromUtf8(process.readAllStandardError());
    return r;
}

QString ProgramRun::ok(const QStringList &arguments, const QByteArray &input) const
{
    const Result r = run(arguments, input);
    EXPECT_EQ(r.status, 0) << arguments.join(' ').toStdString() << "\n" << r.err.toStdString();
    return r.out;
}

QString ProgramRun::get(const QString &project, const QString &section, const QString &key) const
{
    return ok({ QStringLiteral("get"), project, section, key }).chopped(1);
}

QString ProgramRun::site() const
{
    if (!QFileInfo::exists(home.file(QStringLiteral("site/index.html")))) {
        home.write(QStringLiteral("site/index.html"), "<title>Bakery</title>sourdough bread");
        home.write(
            QStringLiteral("site/cakes/lemon.htm"), "<title>Lemon cake</title>lemon drizzle");
    }
    return home.file(QStringLiteral("site"));
}

QString ProgramRun::optionsFile(const QString &project) const
{
    return home.file(QStringLiteral("user/Projects/") + project + QStringLiteral("/Options.ini"));
}

std::unique_ptr<VexoraApp> ProgramRun::windowApp(ScriptedDialogs &dialogs) const
{
    const ProgramFolders folders = ProgramFolders::at(QStringLiteral(VEXORA_TEST_RESOURCES),
        home.file(QStringLiteral("user")), home.file(QStringLiteral("config/vexora/profile.ini")));
    auto app = std::make_unique<VexoraApp>(folders, SystemLocale::fromName("C.UTF-8"), dialogs);
    app->initialize();
    app->projects().FillProjectList();
    return app;
}

} // namespace vexora::test
