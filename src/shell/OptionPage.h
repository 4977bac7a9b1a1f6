#pragma once

#include "platform/CodePage.h"

#include <QHash>
#include <QWidget>

class QAbstractItemView;
class QButtonGroup;
class QComboBox;

namespace vexora {

class VexoraApp;
struct ProjectOptions;

// One page (or one tab of a page) of the project's options. It shows the values
// of its keys, takes them back with its limits, and tells when the user changed
// something. Values shown by load() never count as a change.
class OptionPage : public QWidget
{
    Q_OBJECT
public:
    explicit OptionPage(VexoraApp &app, QWidget *parent = nullptr);

    // Shows the values of the page's keys.
    virtual void load(const ProjectOptions &options) = 0;
    // Copies the page's values into the options, with the page's limits (before
    // every save, indexing, build and run).
    virtual void apply(ProjectOptions &options) = 0;
    // Sets every text of the page in the current interface language.
    virtual void retranslate() = 0;

    // Shows options without counting it as a change.
    void show(const ProjectOptions &options);

Q_SIGNALS:
    // The user changed a value of this page.
    void modified();

protected:
    // Call from every control's change signal; ignored while values are loaded.
    void markModified();
    // The "&Default" button's work: shows the default values of the page's keys
    // (the other keys keep theirs) and counts as a change.
    void showDefaults();
    // A radio group or a drop-down shows the button or item of a stored value,
    // or none for a value that nothing on the page stands for; taking the
    // value back then keeps what was loaded.
    static void showChoice(QButtonGroup *group, int id);
    static int takeChoice(const QButtonGroup *group, int loaded);
    static void showChoice(QComboBox *box, int index);
    static int takeChoice(const QComboBox *box, int loaded);
    // The selected rows of a list, last first (so they can be removed in this
    // order); none selected tells the user "No item is selected!".
    QList<int> selectedRowsOrWarn(const QAbstractItemView *list) const;
    // The text of a key in the interface language, for labels and captions.
    QString text(const char *key) const;
    QString message(const char *key) const;
    // A check box or radio text broken into lines of at most kLineWidth pixels,
    // so that a long translation does not widen the page beyond the window.
    QString fitted(const QString &text) const;
    // Texts of the options are bytes of the project's character set. A text
    // taken back as it was shown keeps its stored bytes, also bytes the set
    // cannot show (a broken sequence would otherwise come back as "?").
    CodePage projectCodePage() const;
    QString fromProject(const QByteArray &bytes) const;
    QByteArray toProject(const QString &text) const;

    VexoraApp &m_app;

private:
    bool m_loading = false;
    // What load() showed, by text, in the set of the row it was shown in.
    mutable QHash<QString, QByteArray> m_shown;
    mutable int m_shownRow = -1;
};

} // namespace vexora
