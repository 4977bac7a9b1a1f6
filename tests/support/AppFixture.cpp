/*
 * Builds a whole application over a scratch home for tests: the program folders point at the
 * staged resources, a user folder and a profile inside that home, and restart creates the
 * application and wires scripted indexing into it.
 */
#include "support/AppFixture.h"

#include <QDir>
#include <QFile>

namespace vexora::test {

AppFixture::AppFixture(bool initialize)
{
    folders = ProgramFolders::at(QStringLiteral(VEXORA_TEST_RESOURCES),
                                 m_home.file(QStringLiteral("user")),
                                 m_home.file(QStringLiteral("config/vexora/profile.ini")));
    locale = SystemLocale::fromName("en_US.UTF-8");
    restart(initialize);
}

void AppFixture::restart(bool initialize)
{
    // The old indexing holds a reference to the old application, so it is dropped before that
    // application is replaced and destroyed.
    indexing.reset();
    app = std::make_unique<VexoraApp>(folders, locale, dialogs);
    indexing = std::make_unique<ScriptedIndexing>(*app);
    app->setIndexing(indexing.get());
    if (initialize)
        app->initialize();
}

void AppFixture::makeProject(const QString &name, const QByteArray &optionsIni) const
{
    QDir().mkpath(projectsDir() + name);
    if (!optionsIni.isEmpty())
        writeFile(projectsDir() + name + QStringLiteral("/Options.ini"), optionsIni);
}

void AppFixture::keepShippedLanguages(const QStringList &files) const
{
    const QDir shipped(QStringLiteral(VEXORA_TEST_RESOURCES "/language"));
    for (const QString &name : shipped.entryList({ QStringLiteral("*.ini") }, QDir::Files)) {
        // English.ini is kept whatever the list says.
        if (name != QLatin1String("English.ini") && !files.contains(name))
            QFile::remove(folders.languageFolder + QLatin1Char('/') + name);
    }
}

} // namespace vexora::test
