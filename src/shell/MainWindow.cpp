#include "shell/MainWindow.h"

#include "app/VexoraApp.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace vexora {

MainWindow::MainWindow(VexoraApp &app, QWidget *parent) : QMainWindow(parent), m_app(app)
{
    setObjectName(QStringLiteral("MainWindow"));
    auto *bar = addToolBar(app.Translate("Current Project", kTitleBuffer));
    bar->setObjectName(QStringLiteral("CurrentProjectBar"));
    m_projects = new QComboBox(bar);
    m_projects->setObjectName(QStringLiteral("ProjectList"));
    m_projects->setMinimumWidth(200);
    bar->addWidget(m_projects);

    m_log = new QPlainTextEdit(this);
    m_log->setObjectName(QStringLiteral("OutputLog"));
    m_log->setReadOnly(true);
    setCentralWidget(m_log);
    resize(900, 600);

    connect(&app, &VexoraApp::titleChanged, this, &QWidget::setWindowTitle);
    connect(&app.log(), &OutputLogModel::written, this, [this] {
        QString text = m_app.log().text();
        m_log->setPlainText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        m_log->moveCursor(QTextCursor::End);
    });
    connect(&app.log(), &OutputLogModel::cleared, m_log, &QPlainTextEdit::clear);
    connect(&app.projects(), &ProjectManager::projectListChanged, this, &MainWindow::refreshProjects);
    connect(&app.projects(), &ProjectManager::projectOpened, this, &MainWindow::refreshProjects);
    connect(m_projects, &QComboBox::activated, this,
            [this](int index) { m_app.projects().SelectProjectByIndex(index); });
    setWindowTitle(app.windowTitle());
}

void MainWindow::refreshProjects()
{
    const QSignalBlocker block(m_projects);
    m_projects->clear();
    m_projects->addItems(m_app.projects().projects());
    m_projects->setCurrentIndex(m_app.projects().currentIndex());
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_app.confirmClose())
        event->accept();
    else
        event->ignore();
}

} // namespace vexora
