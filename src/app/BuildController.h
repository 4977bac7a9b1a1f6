#pragma once

#include "app/UploadController.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace vexora {

class VexoraApp;

namespace build {
class CBuildSearchThread;
struct BuildSettings;
}

// Builds the search engine of the open project on a thread of its own and,
// when the build completed, moves on as the user asked: the upload, the next
// project of an unattended run, or the after-build action.
class BuildController : public QObject
{
    Q_OBJECT
public:
    explicit BuildController(VexoraApp &app, QObject *parent = nullptr);
    ~BuildController() override;

    // The build check, then the build. False when it did not start; the user has
    // been told why.
    bool StartBuild();
    bool isBuilding() const { return m_thread != nullptr; }
    bool isUploading() const { return m_upload.isUploading(); }
    // The last progress the build reported, 0 to 100.
    int progress() const { return m_progress; }
    // Publishing, which a build may start when it is done.
    UploadController &upload() { return m_upload; }
    // The files the upload offers after this build: the files it made and, unless
    // the project says not to send template files, those of the template set.
    QStringList filesToUpload() const;

Q_SIGNALS:
    void progressChanged(int percent);
    // After the completion line was logged; files are relative to the output folder.
    void buildingFinished(const QStringList &createdFiles);
    // Every build ends with this, completed or not.
    void buildEnded(bool completed);
    // The after-build action asks for the upload files dialog over these files.
    void uploadDialogRequested(const QStringList &files);

private:
    void onBuildingFinished(const QStringList &createdFiles, const QString &advice);
    void onThreadFinished();

    VexoraApp &m_app;
    UploadController m_upload;
    std::unique_ptr<build::CBuildSearchThread> m_thread;
    QStringList m_createdFiles;
    int m_progress = 0;
    bool m_completed = false;
};

// The build's settings from the open project, the program's folders and the
// user's settings.
build::BuildSettings buildSettings(VexoraApp &app);

// The project's index database file.
QString projectDatabasePath(VexoraApp &app);

} // namespace vexora
