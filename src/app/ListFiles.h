#pragma once

#include "app/ProjectOptions.h"

#include <QByteArrayList>
#include <QString>

#include <vector>

namespace vexora {

// Default names offered when a list is exported or imported (extension ".txt").
inline constexpr char kNoIndexListFileName[] = "noindexlist";
inline constexpr char kWebsiteListFileName[] = "multisitelist";
inline constexpr char kFolderListFileName[] = "multifolderlist";
inline constexpr char kLoginListFileName[] = "indexloginlist";

// Export writes one line per entry, ending in LF, and replaces the file atomically:
// the no-index entry; the web address; the folder, a blank and its address; the web
// address, " || ", the user name, " || " and the password. The login file holds the
// passwords in plain text and is readable by its owner only. On failure *error holds
// the system's text and an existing file is left as it was.
bool exportNoIndexList(const QString &path, const QByteArrayList &entries, QString *error);
bool exportWebsiteList(
    const QString &path, const std::vector<INDEXWEBSITESNODE> &sites, QString *error);
bool exportFolderList(
    const QString &path, const std::vector<INDEXFOLDERSNODE> &folders, QString *error);
bool exportLoginList(
    const QString &path, const std::vector<INDEXLOGINNODE> &logins, QString *error);

// Import appends the entries of the file (lines ending in LF or CR LF, each trimmed)
// that the list does not hold yet: a no-index entry, web address or folder already
// listed is skipped, as are empty lines and the bare "http://". Web addresses must
// hold "://". A folder line is split at its last blank when the rest is a web address;
// otherwise the whole line is the folder. A login line is split at its first two "||".
// False with *error set when the file cannot be read; the list is then unchanged.
bool importNoIndexList(const QString &path, QByteArrayList &entries, QString *error);
bool importWebsiteList(const QString &path, std::vector<INDEXWEBSITESNODE> &sites, QString *error);
bool importFolderList(const QString &path, std::vector<INDEXFOLDERSNODE> &folders, QString *error);
bool importLoginList(const QString &path, std::vector<INDEXLOGINNODE> &logins, QString *error);

} // namespace vexora
