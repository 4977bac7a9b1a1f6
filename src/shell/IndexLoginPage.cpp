/*
 * Edits the list of web addresses with the user name and password used for each, as an option
 * page. The page keeps its own copy of the logins in m_logins: load copies them in and apply
 * copies them back. Every button action changes that vector first and then redraws the whole table
 * through showLogins. Cell edits flow the other way through cellEdited, which ignores the signals
 * showLogins raises while m_showing is set. Passwords are held in a data role of their cells, the
 * cells show only a fixed mask, and a delegate edits them in a password field.
 */
#include "shell/IndexLoginPage.h"

#include "app/Dialogs.h"
#include "app/ListFileCommands.h"
#include "app/ListFiles.h"
#include "app/VexoraApp.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace vexora {

namespace {


// Column order of the table; ColumnCount sizes it in the constructor.
enum Column { WebsiteColumn, UserColumn, PasswordColumn, ColumnCount };

// The password lives in this role; the cell shows only a mask, so neither the
// view nor anything reading the display text (accessibility, copying) sees it.
constexpr int kPasswordRole = Qt::UserRole;

// Always the same mask, so the length of a password is not shown either.
QString passwordMask(const QString &password)
{
    // An empty password shows an empty cell, so a login without one is still told apart; any other
    // password gives eight U+25CF circles.
    return password.isEmpty() ? QString() : QString(8, QChar(0x25CF));
}

// Edits the password column through the hidden role rather than through the mask shown in the
// cell.
class PasswordDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(
        QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *editor = new QLineEdit(parent);
        // Hides the characters while they are typed.
        editor->setEchoMode(QLineEdit::Password);
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // Starts the editor from the real password, not from the mask in the display text.
        static_cast<QLineEdit *>(editor)->setText(index.data(kPasswordRole).toString());
    }

    void setModelData(
        QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        const QString password = static_cast<QLineEdit *>(editor)->text();
        // The password role is set before the mask. Each setData emits cellChanged, and cellEdited
        // reads the password from this role, so even the first signal already sees the new value.
        model->setData(index, password, kPasswordRole);
        model->setData(index, passwordMask(password), Qt::DisplayRole);
    }
};

} // namespace

IndexLoginPage::IndexLoginPage(VexoraApp &app, QWidget *parent)
    : OptionPage(app, parent)
    , m_list(new QTableWidget(0, ColumnCount, this))
    , m_add(new QPushButton(this))
    , m_delete(new QPushButton(this))
    , m_import(new QPushButton(this))
    , m_export(new QPushButton(this))
{
    setObjectName(QStringLiteral("IndexLoginPage"));
    m_list->setObjectName(QStringLiteral("IndexLogins"));
    // Whole-row, multi-row selection lets deleteLogins remove several logins at once.
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
        | QAbstractItemView::SelectedClicked);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The delegate is parented to the table, which owns and deletes it.
    m_list->setItemDelegateForColumn(PasswordColumn, new PasswordDelegate(m_list));
    m_add->setObjectName(QStringLiteral("AddButton"));
    m_delete->setObjectName(QStringLiteral("DeleteButton"));
    m_import->setObjectName(QStringLiteral("ImportButton"));
    m_export->setObjectName(QStringLiteral("ExportButton"));

    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : { m_add, m_delete, m_import, m_export })
        buttons->addWidget(button);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    // Connected before any row exists; showLogins raises m_showing so that its own setItem calls
    // are not written back.
    connect(m_list, &QTableWidget::cellChanged, this, &IndexLoginPage::cellEdited);
    connect(m_add, &QPushButton::clicked, this, &IndexLoginPage::addLogin);
    connect(m_delete, &QPushButton::clicked, this, &IndexLoginPage::deleteLogins);
    connect(m_import, &QPushButton::clicked, this, &IndexLoginPage::importList);
    connect(m_export, &QPushButton::clicked, this, &IndexLoginPage::exportList);
    retranslate();
}

void IndexLoginPage::load(const ProjectOptions &options)
{
    // The page works on this copy; nothing reaches the options until apply.
    m_logins = options.IndexLogins;
    showLogins();
}

void IndexLoginPage::apply(ProjectOptions &options)
{
    options.IndexLogins = m_logins;
}

void IndexLoginPage::retranslate()
{
    m_list->setHorizontalHeaderLabels({ text("Web Address"), text("User Name"), text("Password") });
    m_add->setText(text("&Add"));
    m_delete->setText(text("&Delete"));
    m_import->setText(text("&Import"));
    m_export->setText(text("E&xport"));
}

void IndexLoginPage::addLogin()
{
    TextInputRequest request;
    request.title = text("Input Web Address");
    request.label = text("Web Address") + QLatin1Char(':');
    request.prompt = QStringLiteral("(%1, %2 '/'.)")
                         .arg(message("Input a web address that you want to specify user name "
                                      "and password for"),
                             message("website directory must end with"));
    request.initial = QStringLiteral("http://");
    const std::optional<QString> typed = m_app.dialogs().inputText(request);
    // A cancelled dialog gives no value and adds nothing.
    if (!typed)
        return;
    const QString trimmed = typed->trimmed();
    // The untouched preset is no address.
    if (trimmed.isEmpty() || trimmed == QLatin1String("http://"))
        return;
    const QByteArray website = toProject(trimmed);
    if (std::any_of(m_logins.begin(), m_logins.end(),
            [&](const INDEXLOGINNODE &login) { return login.website == website; })) {
        m_app.dialogs().message(
            message("This web address is already added!"), MessageIcon::Warning);
        return;
    }
    // The new login starts with an empty user and password, which are filled in the table.
    // Selecting the last row shows it, since showLogins appends rows in vector order.
    m_logins.push_back({ website, {}, {} });
    showLogins();
    m_list->selectRow(m_list->rowCount() - 1);
    markModified();
}

void IndexLoginPage::deleteLogins()
{
    // An empty list leaves the logins as they are and the page unmarked.
    const QList<int> rows = selectedRowsOrWarn(m_list);
    if (rows.isEmpty())
        return;
    for (const int row : rows)
        m_logins.erase(m_logins.begin() + row);
    showLogins();
    markModified();
}

void IndexLoginPage::importList()
{
    // The count before the import tells whether anything was added; an unchanged count skips the
    // redraw and leaves the page unmodified.
    const size_t before = m_logins.size();
    if (!importListFile(m_app, QLatin1String(kLoginListFileName), [this](const QString &path, QString *error) {
            return importLoginList(path, m_logins, error);
        }))
        return;
    if (m_logins.size() == before)
        return;
    showLogins();
    markModified();
}

void IndexLoginPage::exportList()
{
    // Export only reads m_logins, so the page is not marked modified.
    exportListFile(m_app, QLatin1String(kLoginListFileName), [this](const QString &path, QString *error) {
        return exportLoginList(path, m_logins, error);
    });
}

void IndexLoginPage::cellEdited(int row, int column)
{
    const QTableWidgetItem *item = m_list->item(row, column);
    // Signals raised while showLogins fills the table, or raised for a cell without an item, are
    // not written back.
    if (m_showing || !item)
        return;
    INDEXLOGINNODE &login = m_logins[size_t(row)];
    switch (column) {
    case WebsiteColumn:
        // The address is trimmed as in addLogin; the user name is kept exactly as typed.
        login.website = toProject(item->text().trimmed());
        break;
    case UserColumn:
        login.user = toProject(item->text());
        break;
    case PasswordColumn:
        // Read from the role, since the cell text is only the mask.
        login.password = toProject(item->data(kPasswordRole).toString());
        break;
    default:
        // Any other column changes nothing and leaves the page unmarked.
        return;
    }
    markModified();
}

void IndexLoginPage::showLogins()
{
    m_showing = true;
    // Rebuilds every row from m_logins, so table row i stands for m_logins[i]; cellEdited and
    // deleteLogins index the vector by row number.
    m_list->setRowCount(0);
    for (const INDEXLOGINNODE &login : m_logins) {
        const int row = m_list->rowCount();
        m_list->insertRow(row);
        m_list->setItem(row, WebsiteColumn, new QTableWidgetItem(fromProject(login.website)));
        m_list->setItem(row, UserColumn, new QTableWidgetItem(fromProject(login.user)));
        const QString password = fromProject(login.password);
        auto *masked = new QTableWidgetItem(passwordMask(password));
        masked->setData(kPasswordRole, password);
        m_list->setItem(row, PasswordColumn, masked);
    }
    m_showing = false;
}

} // namespace vexora
