#pragma once

#include "publish/TransferManager.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace vexora {

class VexoraApp;

// Publishing of the open project: the upload starter of the program, with the
// transfer manager that runs the jobs and lists them. Its end moves an
// unattended run on.
class UploadController : public QObject
{
    Q_OBJECT
public:
    explicit UploadController(VexoraApp &app, QObject *parent = nullptr);

    publish::TransferManager &manager() { return m_manager; }
    bool isUploading() const { return m_manager.isBusy(); }

    // Sends the named files of folder with the project's upload options. Without
    // a host it asks whether to open the options (optionsRequested on Yes) and
    // starts nothing. False when nothing started.
    bool StartUpload(const QString &folder, const QStringList &names);

    // The project's upload options as the jobs need them.
    publish::UploadSettings uploadSettings() const;
    // The record of what was sent where, beside the project's options.
    QString recordPath() const;

    // The 14 standard output file names, in their order.
    static QStringList standardOutputNames();
    // The files of the project's template set, which the build copies beside the
    // files it makes (style sheets, pictures), relative to the output folder.
    QStringList templateFileNames() const;
    // names and the template files in the output folder, but for those the
    // server folder already has when the project leaves template files out
    // (UploadNoTemplate).
    QStringList withTemplateFiles(QStringList names) const;

Q_SIGNALS:
    void optionsRequested();
    // The last job of a burst ended.
    void uploadFinished(int finished, int failed);

private:
    void onUploadFinished(int finished, int failed);

    VexoraApp &m_app;
    publish::TransferManager m_manager;
};

} // namespace vexora
