#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vexora {

class VexoraApp;

// The work of the language manage dialog without its widgets: the list of the
// language files of the language folder, which entries are selected, and the
// commands of its buttons. Questions and messages go through the application's
// dialogs; the window only mirrors the list and the selection.
class LanguageManager
{
public:
    // Fills the list and selects the entry of the current language file.
    explicit LanguageManager(VexoraApp &app);

    const QString &folder() const { return m_folder; }
    const QStringList &languages() const { return m_languages; }
    // The selected rows, in list order.
    const QList<int> &selected() const { return m_selected; }
    // Rows outside the list are dropped.
    void setSelected(QList<int> rows);
    // The file of the entry at this row; empty for a row outside the list.
    QString filePath(int row) const;

    void Add();
    // Asks for every selected entry, from the bottom up.
    void Delete();
    // The topmost selected entry is edited, renamed or copied.
    void Edit();
    void Rename();
    void CopyTo();
    void OpenFolder();
    // Switches the interface to the topmost selected language; false with
    // nothing selected.
    bool Apply();

private:
    // With nothing selected, warns and gives nullopt.
    std::optional<int> topmostSelected();
    void warnNothingSelected();
    // A new language name typed by the user, checked; nullopt when there is none
    // or it was refused (the reason is shown).
    std::optional<QString> askNewName();
    void warn(const QString &text);
    // Puts a name into the list at its place in the list's order; the selection
    // keeps its entries. Returns the new row.
    int insertLanguage(const QString &name);
    void removeLanguage(int row);

    VexoraApp &m_app;
    QString m_folder;
    QStringList m_languages;
    QList<int> m_selected;
};

} // namespace vexora
