#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

namespace vexora {

class Translator;

// History of the Files page's web-site-or-folder field and of the web address dialog.
inline constexpr char kFolderHistoryFileName[] = "folderurls.log";
inline constexpr char kAddressHistoryFileName[] = "urls.log";

// What a history drop-down remembers, newest entry first.
struct AddressHistory
{
    qint32 selected = -1; // position selected when the last entry was accepted
    qint32 checkRootLinks = 0; // the address dialog's check box; "urls.log" only
    QByteArrayList entries;
    bool operator==(const AddressHistory &) const = default;
};

// A missing, short or damaged file gives an empty history.
AddressHistory readFolderHistory(const QString &path);
AddressHistory readAddressHistory(const QString &path);

// The file is replaced atomically, so a failed write keeps the old history. On
// failure *error holds the system's text; the caller names the file.
bool writeFolderHistory(const QString &path, const AddressHistory &history, QString *error);
bool writeAddressHistory(const QString &path, const AddressHistory &history, QString *error);

// "host" gives "http://host/"; an address with a path after its host is left as it is.
QByteArray NormalizeWebAddress(const QByteArray &text);
// A local path (drive, network, absolute or home path) is taken as it is, anything
// else as a web address.
QByteArray NormalizeFolderOrAddress(const QByteArray &text);

// The message that refuses a web address holding a user name or password
// (util/UrlCredentials.h): it names the address without them, and the Login
// page, where they belong.
QString CredentialsRefused(const Translator &translator, const QByteArray &address);

// Puts the entry at the top, dropping an equal one further down, and selects it.
void rememberEntry(AddressHistory &history, const QByteArray &entry);

} // namespace vexora
