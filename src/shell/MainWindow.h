#pragma once

#include <QMainWindow>

class QComboBox;
class QPlainTextEdit;

namespace vexora {

class VexoraApp;

// The program's window: the current project and the output log. Closing it asks
// the application's close questions first.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(VexoraApp &app, QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void refreshProjects();

    VexoraApp &m_app;
    QComboBox *m_projects = nullptr;
    QPlainTextEdit *m_log = nullptr;
};

} // namespace vexora
