#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vexora {

// The Language sub-menu without its widgets: "English" first, then one item per
// language file of the language folder, and which item carries the check mark.
// Switching itself (the language file, the title, retranslating) belongs to the
// caller, which asks this model for the path of the chosen item.
class LanguageMenu
{
public:
    static inline const QString kEnglish = QStringLiteral("English");

    // Reads the folder once; a language file added later shows up only after the
    // next build, as the menu is built at start-up.
    void build(const QString &languageFolder, const QString &langFilePath);

    const QString &folder() const { return m_folder; }
    QStringList items() const;
    int count() const { return int(m_items.size()); }
    int checkedPosition() const { return m_checked; }

    // "" for English, else the language's file in the folder; nullopt for a
    // position that is not an item.
    std::optional<QString> pathForPosition(int position) const;
    std::optional<int> positionOfName(const QString &name) const;
    // Moves the check mark; false (and nothing changes) for a position that is not an item.
    bool check(int position);

    // Every language file of the folder, "English.ini" included, by language name
    // (the file name up to its first "."), for the language manage list.
    static QStringList languageFileNames(const QString &languageFolder);
    // The file a language name stands for: folder + "/" + name + ".ini".
    static QString languageFilePath(const QString &languageFolder, const QString &name);

private:
    struct Item
    {
        QString name;
        QString fileName; // empty for the built-in English item
    };

    QString m_folder;
    std::vector<Item> m_items;
    int m_checked = 0;
};

} // namespace vexora
