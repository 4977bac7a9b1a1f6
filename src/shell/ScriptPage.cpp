/*
 * Edits a project's script type, its database choice and its description-meta option, and edits
 * the MySQL fields through a separate dialog. load copies the options into m_values and shows
 * them. apply writes the widgets back, falling back to m_values for a choice that no radio button
 * shows, and always copies the MySQL fields from m_values, which only configureMySql can change.
 * Every user change calls markModified, and a click on a script type also emits scriptTypeChanged
 * with the button id.
 */
#include "shell/ScriptPage.h"

#include "app/VexoraApp.h"
#include "shell/MySqlConfigDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vexora {

ScriptPage::ScriptPage(VexoraApp &app, QWidget *parent)
    : OptionPage(app, parent)
{
    m_scriptBox = new QGroupBox(this);
    m_scriptType = new QButtonGroup(this);
    auto *scriptLayout = new QHBoxLayout(m_scriptBox);
    // Button ids 0..2 are the stored ScriptType values, in the order JavaScript, ASP, PHP.
    for (int id = 0; id < 3; ++id) {
        m_scriptRadios[id] = new QRadioButton(m_scriptBox);
        m_scriptRadios[id]->setObjectName(QStringLiteral("ScriptType%1").arg(id));
        m_scriptType->addButton(m_scriptRadios[id], id);
        scriptLayout->addWidget(m_scriptRadios[id]);
    }
    scriptLayout->addStretch();

    m_databaseBox = new QGroupBox(this);
    m_useDatabase = new QCheckBox(m_databaseBox);
    m_useDatabase->setObjectName(QStringLiteral("UseDatabaseSearch"));
    m_databaseType = new QButtonGroup(this);
    auto *typeLayout = new QHBoxLayout;
    // The ids 0..2 are the stored DatabaseType values, in the order Access, MySQL, SQL Server.
    for (int id = 0; id < 3; ++id) {
        m_databaseRadios[id] = new QRadioButton(m_databaseBox);
        m_databaseRadios[id]->setObjectName(QStringLiteral("DatabaseType%1").arg(id));
        m_databaseType->addButton(m_databaseRadios[id], id);
        typeLayout->addWidget(m_databaseRadios[id]);
    }
    typeLayout->addStretch();
    m_config = new QPushButton(m_databaseBox);
    m_config->setObjectName(QStringLiteral("ConfigButton"));
    typeLayout->addWidget(m_config);
    auto *databaseLayout = new QVBoxLayout(m_databaseBox);
    databaseLayout->addWidget(m_useDatabase);
    databaseLayout->addLayout(typeLayout);

    m_descripMeta = new QCheckBox(this);
    m_descripMeta->setObjectName(QStringLiteral("OutDescripMeta"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_scriptBox);
    layout->addWidget(m_databaseBox);
    layout->addWidget(m_descripMeta);
    layout->addStretch();

    // idClicked and clicked fire only for user clicks, not for setChecked in load, so loading
    // neither marks the page modified nor emits scriptTypeChanged.
    connect(m_scriptType, &QButtonGroup::idClicked, this, [this](int id) {
        markModified();
        Q_EMIT scriptTypeChanged(id);
    });
    // The radios are enabled or disabled first, so they match the box before the page is marked
    // modified.
    connect(m_useDatabase, &QCheckBox::clicked, this, [this] {
        showDatabaseState();
        markModified();
    });
    connect(m_databaseType, &QButtonGroup::idClicked, this, &ScriptPage::markModified);
    connect(m_descripMeta, &QCheckBox::clicked, this, &ScriptPage::markModified);
    connect(m_config, &QPushButton::clicked, this, &ScriptPage::configureMySql);
    retranslate();
    // The box starts unchecked, so the database radios start disabled until load runs.
    showDatabaseState();
}

void ScriptPage::load(const ProjectOptions &options)
{
    m_values = options;
    showChoice(m_scriptType, options.ScriptType);
    m_useDatabase->setChecked(options.UseDatabaseSearch != 0);
    showChoice(m_databaseType, options.DatabaseType);
    m_descripMeta->setChecked(options.OutDescripMeta != 0);
    // Needed because setChecked above does not emit clicked, so the handler that enables the
    // radios does not run.
    showDatabaseState();
}

void ScriptPage::apply(ProjectOptions &options)
{
    // takeChoice falls back to the loaded value, so an out-of-range value read from the file
    // survives a save when the user picks nothing.
    options.ScriptType = takeChoice(m_scriptType, m_values.ScriptType);
    options.UseDatabaseSearch = m_useDatabase->isChecked() ? 1 : 0;
    options.DatabaseType = takeChoice(m_databaseType, m_values.DatabaseType);
    options.OutDescripMeta = m_descripMeta->isChecked() ? 1 : 0;
    // The MySQL fields have no widgets on this page; they come from m_values as load left them or
    // as the config dialog changed them.
    options.MySQLHost = m_values.MySQLHost;
    options.MySQLUser = m_values.MySQLUser;
    options.MySQLPassword = m_values.MySQLPassword;
    options.MySQLDatabase = m_values.MySQLDatabase;
    options.MySQLTableIndexData = m_values.MySQLTableIndexData;
    options.MySQLTableWordList = m_values.MySQLTableWordList;
}

void ScriptPage::retranslate()
{
    m_scriptBox->setTitle(text("Script"));
    m_scriptRadios[0]->setText(text("JavaScript"));
    m_scriptRadios[1]->setText(text("ASP"));
    m_scriptRadios[2]->setText(text("PHP"));
    m_databaseBox->setTitle(text("Database"));
    m_useDatabase->setText(
        fitted(message("Use database to speed up your search or for large website > 2000 pages.")));
    m_databaseRadios[0]->setText(text("Access"));
    m_databaseRadios[1]->setText(text("MySQL"));
    m_databaseRadios[2]->setText(text("SQL Server"));
    m_config->setText(text("&Config..."));
    m_descripMeta->setText(fitted(message("Output description meta tag as summary of search results to "
                                          "reduce the size of output web data file.")));
}

void ScriptPage::showDatabaseState()
{
    // Only the type radios follow the check box; the Config button stays enabled either way.
    for (QRadioButton *radio : m_databaseRadios)
        radio->setEnabled(m_useDatabase->isChecked());
}

void ScriptPage::configureMySql()
{
    // The page is marked modified only when the dialog is accepted and m_values differs from the
    // copy taken first. An accept with no change leaves the page unmodified.
    const ProjectOptions before = m_values;
    MySqlConfigDialog dialog(m_app, m_values, this);
    if (dialog.exec() == QDialog::Accepted && !(m_values == before))
        markModified();
}

} // namespace vexora
