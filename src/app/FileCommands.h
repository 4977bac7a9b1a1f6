#pragma once

#include <QString>
#include <QStringList>

namespace vexora {

class VexoraApp;

// The file commands of the upload files dialog, done with Qt's own file
// operations: no shell command ever sees a file name.

// Copies, or moves, the files into folder. For a file of the same name there
// it asks: Yes replaces it, No leaves it, Cancel stops. A failure is shown as a
// message naming the file. Returns how many files were copied or moved.
int CopyFilesTo(VexoraApp &app, const QStringList &files, const QString &folder, bool move);

// Asks once, then moves the files to the desktop's trash, or deletes them where
// there is none. Returns how many went.
int DeleteFiles(VexoraApp &app, const QStringList &files);

} // namespace vexora
