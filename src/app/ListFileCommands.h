#pragma once

#include <QString>

#include <functional>

namespace vexora {

class VexoraApp;

// The "&Import" and "E&xport" buttons of the option lists: the file dialog
// (text files, the list's default file name), the overwrite question before an
// export, and the failure message. The list's own reading or writing is given.
using ListFileWork = std::function<bool(const QString &path, QString *error)>;

// False when cancelled or failed (the user has been told why).
bool importListFile(VexoraApp &app, const QString &defaultName, const ListFileWork &read);
bool exportListFile(VexoraApp &app, const QString &defaultName, const ListFileWork &write);

// A menu or button text as a dialog title: without its accelerator and dots.
QString plainCaption(QString text);

} // namespace vexora
