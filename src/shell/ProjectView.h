#pragma once

#include <QWidget>

class QLabel;

namespace vexora {

class VexoraApp;

// The central view: what the current project indexes and where its search
// engine is written, or why it is not open.
class ProjectView : public QWidget
{
    Q_OBJECT
public:
    explicit ProjectView(VexoraApp &app, QWidget *parent = nullptr);
    void refresh();

private:
    VexoraApp &m_app;
    QLabel *m_text;
};

} // namespace vexora
