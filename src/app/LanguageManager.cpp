/*
 * Keeps the language manage dialog's list of language files and its selection in step with the
 * files on disk. Each command asks through the application's dialogs and changes the file first;
 * only when that succeeds does it update m_languages and m_selected. The selection is a sorted
 * list of unique row numbers into m_languages, so insertLanguage and removeLanguage shift every
 * selected row that lies after the row they change. Commands that act on one entry take the
 * topmost selected row, and they warn and stop when nothing is selected.
 */
#include "app/LanguageManager.h"

#include "app/Dialogs.h"
#include "app/NameRules.h"
#include "app/LanguageMenu.h"
#include "app/VexoraApp.h"
#include "platform/FileSystem.h"
#include "platform/TextEditor.h"

#include <QFileInfo>

#include <algorithm>

namespace vexora {

LanguageManager::LanguageManager(VexoraApp &app)
    : m_app(app)
    , m_folder(app.folders().languageFolder)
    , m_languages(LanguageMenu::languageFileNames(m_folder))
{
    // A path that names no language file (the folder itself, on a first start
    // in English) shows English, as the interface does.
    const QString &current = app.settings().LangFilePath;
    // An empty or missing path picks the kEnglish entry. When no row matches at all, m_selected
    // stays empty.
    const bool english = current.isEmpty() || !QFileInfo(current).isFile();
    for (int row = 0; row < m_languages.size(); ++row) {
        const bool isCurrent = english ? m_languages[row] == LanguageMenu::kEnglish
                                       : filePath(row) == current;
        if (isCurrent) {
            m_selected = { row };
            break;
        }
    }
}

void LanguageManager::setSelected(QList<int> rows)
{
    // Out-of-range rows are dropped, then the rest are sorted and deduplicated. With four
    // languages, {3, 1, 3, -1} becomes {1, 3}, and topmostSelected relies on the first entry being
    // the smallest.
    rows.removeIf([this](int row) { return row < 0 || row >= m_languages.size(); });
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    m_selected = std::move(rows);
}

QString LanguageManager::filePath(int row) const
{
    if (row < 0 || row >= m_languages.size())
        return {};
    return LanguageMenu::languageFilePath(m_folder, m_languages[row]);
}

void LanguageManager::warn(const QString &text)
{
    m_app.dialogs().message(text, MessageIcon::Warning);
}

void LanguageManager::warnNothingSelected()
{
    warn(m_app.Translate("No item is selected") + QLatin1Char('!'));
}

std::optional<int> LanguageManager::topmostSelected()
{
    if (m_selected.isEmpty()) {
        warnNothingSelected();
        return std::nullopt;
    }
    return m_selected.constFirst();
}

std::optional<QString> LanguageManager::askNewName()
{
    TextInputRequest request;
    request.title = m_app.Translate("Input language name", kTitleBuffer);
    request.label = m_app.Translate("Name") + QLatin1Char(':');
    request.prompt
        = QStringLiteral("(%1, %2 )")
              .arg(m_app.Translate("Input name of the language to add"), forbiddenCharactersText(m_app.translator()));
    const std::optional<QString> name = m_app.dialogs().inputText(request);
    if (!name || name->isEmpty())
        return std::nullopt;
    if (hasForbiddenNameCharacter(*name)) {
        warn(forbiddenCharactersText(m_app.translator()));
        return std::nullopt;
    }
    const QString file = LanguageMenu::languageFilePath(m_folder, *name);
    if (fs::exists(file)) {
        warn(m_app.Translate("The language file '%1' already exist!").arg(file));
        return std::nullopt;
    }
    return name;
}

int LanguageManager::insertLanguage(const QString &name)
{
    // Finds the first entry that sorts after the name, ignoring case, so the list keeps its
    // case-insensitive order. For {"Dutch", "French"} and "English", the place is "French", so row
    // is 1.
    const auto place = std::find_if(m_languages.cbegin(), m_languages.cend(),
        [&](const QString &entry) { return entry.compare(name, Qt::CaseInsensitive) > 0; });
    const int row = int(place - m_languages.cbegin());
    m_languages.insert(row, name);
    // Selected rows at or after the insertion point move down one so they keep naming the same
    // files. In the example above, a selection of {1} becomes {2}, which is still "French".
    for (int &selected : m_selected)
        if (selected >= row)
            ++selected;
    return row;
}

void LanguageManager::removeLanguage(int row)
{
    m_languages.removeAt(row);
    // The removed row leaves the selection, and later rows shift up one. Removing row 1 from a
    // selection of {1, 3} leaves {2}.
    m_selected.removeOne(row);
    for (int &selected : m_selected)
        if (selected > row)
            --selected;
}

void LanguageManager::Add()
{
    const std::optional<QString> name = askNewName();
    if (!name)
        return;
    // New languages start as a copy of the template, whose values are the English texts.
    const QString from = LanguageMenu::languageFilePath(m_folder, LanguageMenu::kEnglish);
    const QString to = LanguageMenu::languageFilePath(m_folder, *name);
    QString error;
    if (!fs::copyFileWritable(from, to, &error)) {
        warn(QStringLiteral("Copy file '%1' to '%2' failure! \n%3").arg(from, to, error));
        return;
    }
    insertLanguage(*name);
}

void LanguageManager::Delete()
{
    if (m_selected.isEmpty()) {
        warnNothingSelected();
        return;
    }
    // The loop works on a copy because removeLanguage changes m_selected. It goes from the highest
    // row down, since a removal only shifts the rows after it and so the rows still to come stay
    // valid.
    const QList<int> rows = m_selected;
    for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
        const QString file = filePath(*row);
        const QString question = QStringLiteral("%1 %2?").arg(
            m_app.Translate("Are you sure to delete the language file"), file);
        // Answering anything but Yes skips only this file; the other selected files are still
        // asked about.
        if (m_app.dialogs().question(question) != Answer::Yes)
            continue;
        QString error;
        if (!fs::removeFile(file, &error)) {
            warn(QStringLiteral("Delete the language file '%1' failure! \n%2").arg(file, error));
            continue;
        }
        removeLanguage(*row);
    }
}

void LanguageManager::Edit()
{
    const std::optional<int> row = topmostSelected();
    if (!row)
        return;
    // The manager may be gone when the editor fails: the app says it.
    openInTextEditor(filePath(*row), &m_app, [&app = m_app](const QString &problem) {
        app.dialogs().message(problem, MessageIcon::Warning);
    });
}

void LanguageManager::Rename()
{
    const std::optional<int> row = topmostSelected();
    if (!row)
        return;
    const std::optional<QString> name = askNewName();
    if (!name)
        return;
    const QString from = filePath(*row);
    const QString to = LanguageMenu::languageFilePath(m_folder, *name);
    QString error;
    if (!fs::renamePath(from, to, &error)) {
        warn(QStringLiteral("Rename file '%1' to '%2' failure! \n%3").arg(from, to, error));
        return;
    }
    // The entry now stands for the renamed file; under its old name every later
    // command would act on a file that is no longer there.
    removeLanguage(*row);
    // The old row already left the selection in removeLanguage. The renamed entry's new row is
    // added, and setSelected sorts it into place.
    QList<int> rows = m_selected;
    rows.append(insertLanguage(*name));
    setSelected(std::move(rows));
}

void LanguageManager::CopyTo()
{
    const std::optional<int> row = topmostSelected();
    if (!row)
        return;
    FileDialogRequest request;
    request.filter = QStringLiteral("INI Files (*.ini)");
    request.defaultSuffix = QStringLiteral("ini");
    const std::optional<QString> target = m_app.dialogs().saveFile(request);
    if (!target || target->isEmpty())
        return;
    // An existing target is only replaced after the user agrees; any other answer ends the command
    // with nothing copied.
    if (fs::exists(*target)) {
        const QString question
            = QStringLiteral("\"%1\" %2")
                  .arg(*target, m_app.Translate("already exist! Do you want to overwrite it?"));
        if (m_app.dialogs().question(question) != Answer::Yes)
            return;
    }
    const QString from = filePath(*row);
    QString error;
    if (!fs::copyFile(from, *target, true, &error))
        warn(QStringLiteral("Copy file '%1' to '%2' failure! \n%3").arg(from, *target, error));
}

void LanguageManager::OpenFolder()
{
    m_app.dialogs().openExternal(m_folder);
}

bool LanguageManager::Apply()
{
    const std::optional<int> row = topmostSelected();
    if (!row)
        return false;
    // The switch is by the entry's name, not by its file path.
    m_app.SwitchLanguageByName(m_languages[*row]);
    return true;
}

} // namespace vexora
