#include "app/LanguageMenu.h"

#include <QDir>

#include <algorithm>

namespace vexora {

namespace {

struct LanguageFile
{
    QString name;
    QString fileName;
};

QString languageName(const QString &fileName)
{
    return fileName.section(QLatin1Char('.'), 0, 0);
}

// Paths are formed as folder + "/" + file, so a folder given with a trailing
// separator would never match a stored path exactly.
QString withoutTrailingSlash(QString folder)
{
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

// Regular files named "*.ini" (exact extension case: the path of a language is
// rebuilt as name + ".ini"), by language name without regard to case; hidden
// files are left out, as a Linux user does not expect them in a menu.
std::vector<LanguageFile> listLanguageFiles(const QString &folder)
{
    if (folder.isEmpty()) // QDir would read the working folder
        return {};
    const QStringList fileNames
        = QDir(folder).entryList({ QStringLiteral("*.ini") }, QDir::Files | QDir::CaseSensitive);
    std::vector<LanguageFile> files;
    for (const QString &fileName : fileNames) {
        const QString name = languageName(fileName);
        if (!name.isEmpty())
            files.push_back({ name, fileName });
    }
    std::sort(files.begin(), files.end(), [](const LanguageFile &a, const LanguageFile &b) {
        if (const int c = a.name.compare(b.name, Qt::CaseInsensitive); c != 0)
            return c < 0;
        if (const int c = a.fileName.compare(b.fileName, Qt::CaseInsensitive); c != 0)
            return c < 0;
        return a.fileName < b.fileName;
    });
    return files;
}

} // namespace

void LanguageMenu::build(const QString &languageFolder, const QString &langFilePath)
{
    m_folder = withoutTrailingSlash(languageFolder);
    m_items.clear();
    m_items.push_back({ kEnglish, {} });
    m_checked = 0;
    for (LanguageFile &file : listLanguageFiles(m_folder)) {
        // English.ini is the template of new languages; the built-in item stands for it.
        if (file.fileName.compare(QLatin1String("English.ini"), Qt::CaseInsensitive) == 0)
            continue;
        if (m_checked == 0 && m_folder + QLatin1Char('/') + file.fileName == langFilePath)
            m_checked = int(m_items.size());
        m_items.push_back({ std::move(file.name), std::move(file.fileName) });
    }
}

QStringList LanguageMenu::items() const
{
    QStringList names;
    names.reserve(qsizetype(m_items.size()));
    for (const Item &item : m_items)
        names.append(item.name);
    return names;
}

std::optional<QString> LanguageMenu::pathForPosition(int position) const
{
    if (position < 0 || position >= count())
        return std::nullopt;
    if (position == 0)
        return QString();
    return languageFilePath(m_folder, m_items[size_t(position)].name);
}

std::optional<int> LanguageMenu::positionOfName(const QString &name) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].name == name)
            return int(i);
    return std::nullopt;
}

bool LanguageMenu::check(int position)
{
    if (position < 0 || position >= count())
        return false;
    m_checked = position;
    return true;
}

QStringList LanguageMenu::languageFileNames(const QString &languageFolder)
{
    QStringList names;
    for (const LanguageFile &file : listLanguageFiles(withoutTrailingSlash(languageFolder)))
        names.append(file.name);
    return names;
}

QString LanguageMenu::languageFilePath(const QString &languageFolder, const QString &name)
{
    return withoutTrailingSlash(languageFolder) + QLatin1Char('/') + name + QLatin1String(".ini");
}

} // namespace vexora
