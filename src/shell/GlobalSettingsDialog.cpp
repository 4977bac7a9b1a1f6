/*
 * Builds the dialog for settings shared by all projects: a tree on the left picks which of two
 * stacked pages is shown, one with a combo for what happens after a build and one with three
 * folder fields, each with a browse button. Each page's controls are filled from the application's
 * current settings while the page is built, so they show the values from when the dialog was
 * opened. On OK the combo index and the three folder texts are gathered into one change and passed
 * to applyGlobalSettingsChange. A non-empty reply is shown as a message and keeps the dialog open;
 * otherwise it closes.
 */
#include "shell/GlobalSettingsDialog.h"

#include "app/Dialogs.h"
#include "app/GlobalSettingsChange.h"
#include "app/VexoraApp.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vexora {

GlobalSettingsDialog::GlobalSettingsDialog(VexoraApp &app, QWidget *parent)
    : QDialog(parent)
    , m_app(app)
{
    setObjectName(QStringLiteral("GlobalSettingsDialog"));
    setWindowTitle(app.Translate("Global Settings", kTitleBuffer));

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("PageTree"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setMaximumWidth(180);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("Pages"));
    // Tree items and stacked pages are added in the same order from this one table, so a tree
    // row's index is also its page's index; a new page needs only one more pair here.
    const std::pair<const char *, QWidget *> pages[] = {
        { "General", generalPage() },
        { "Specify Directory", directoryPage() },
    };
    for (const auto &[caption, page] : pages) {
        new QTreeWidgetItem(m_tree, QStringList { app.Translate(caption, kTitleBuffer) });
        m_pages->addWidget(page);
    }
    // The signal can carry a null item, and only a real item switches the page.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (item)
            m_pages->setCurrentIndex(m_tree->indexOfTopLevelItem(item));
    });
    // Selecting the first row after the connection is made marks General in the tree, matching the
    // stack's first page.
    m_tree->setCurrentItem(m_tree->topLevelItem(0));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *body = new QHBoxLayout;
    body->addWidget(m_tree);
    body->addWidget(m_pages, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(buttons);
    resize(720, 260);
}

QWidget *GlobalSettingsDialog::generalPage()
{
    auto *page = new QWidget(this);
    m_actAfterBuild = new QComboBox(page);
    m_actAfterBuild->setObjectName(QStringLiteral("ActAfterBuild"));
    for (const char *item : { "Keep Silence", "Show Upload Dialog", "Open Output Directory" })
        m_actAfterBuild->addItem(m_app.Translate(item, kMessageBuffer));
    // The stored number is used directly as an index into the three items; a value outside 0..2
    // leaves the combo with no current item, index -1, which accept treats as "keep the stored
    // value".
    m_actAfterBuild->setCurrentIndex(m_app.settings().ActAfterBuild);

    auto *row = new QHBoxLayout;
    row->addWidget(m_actAfterBuild);
    row->addWidget(new QLabel(m_app.Translate("when building finished") + QLatin1Char('.'), page));
    row->addStretch();
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(row);
    layout->addStretch();
    return page;
}

QWidget *GlobalSettingsDialog::directoryPage()
{
    auto *page = new QWidget(this);
    auto *grid = new QGridLayout(page);
    const GlobalSettings &settings = m_app.settings();
    m_projectsDir = addFolderRow(
        grid, 0, "Projects Directory", QStringLiteral("ProjectsDir"), settings.ProjectsDir);
    m_logsDir
        = addFolderRow(grid, 1, "Logs Directory", QStringLiteral("LogsDir"), settings.LogsDir);
    m_tempDir
        = addFolderRow(grid, 2, "Temp Directory", QStringLiteral("TempDir"), settings.TempDir);
    // Row 3 is empty and takes the spare height, so the three folder rows stay at the top.
    grid->setRowStretch(3, 1);
    // The folders take the width: a whole path shows, the buttons stay small.
    grid->setColumnStretch(1, 1);
    return page;
}

QLineEdit *GlobalSettingsDialog::addFolderRow(
    QGridLayout *grid, int row, const char *label, const QString &name, const QString &folder)
{
    // The grid was created on the page, so its parent widget is the page, and that page owns the
    // label, field and button made here.
    QWidget *page = grid->parentWidget();
    auto *field = new QLineEdit(folder, page);
    field->setObjectName(name + QStringLiteral("Field"));
    // At least 40 average characters wide, so a typical path is readable without scrolling.
    field->setMinimumWidth(field->fontMetrics().averageCharWidth() * 40);
    auto *browse = new QPushButton(QStringLiteral("..."), page);
    browse->setObjectName(name + QStringLiteral("Browse"));
    // Caps the button at twice the width of "...." in its own font, keeping it narrow beside the
    // field.
    browse->setMaximumWidth(browse->fontMetrics().horizontalAdvance(QStringLiteral("....")) * 2);
    // The chooser starts at the field's current text; an empty result, as on cancel, leaves the
    // field as it was.
    connect(browse, &QPushButton::clicked, this, [this, field] {
        if (const std::optional<QString> chosen
            = m_app.dialogs().chooseFolder(QString(), field->text()))
            field->setText(*chosen);
    });
    grid->addWidget(new QLabel(m_app.Translate(label) + QLatin1Char(':'), page), row, 0);
    grid->addWidget(field, row, 1);
    grid->addWidget(browse, row, 2);
    return field;
}

void GlobalSettingsDialog::accept()
{
    GlobalSettingsChange change;
    // A stored value the list does not know is kept as it is.
    const int act = m_actAfterBuild->currentIndex();
    // Example: a stored value of 5 shows no item, so currentIndex is -1 and 5 is written back
    // unchanged; picking "Open Output Directory" gives 2.
    change.ActAfterBuild = act >= 0 ? act : m_app.settings().ActAfterBuild;
    change.ProjectsDir = m_projectsDir->text();
    change.LogsDir = m_logsDir->text();
    change.TempDir = m_tempDir->text();
    // A folder that cannot be used keeps the dialog open with what was typed.
    if (const QString problem = applyGlobalSettingsChange(m_app, change); !problem.isEmpty()) {
        // The message is the reply text itself; the fields keep what was typed so it can be
        // corrected.
        m_app.dialogs().message(problem);
        return;
    }
    QDialog::accept();
}

} // namespace vexora
