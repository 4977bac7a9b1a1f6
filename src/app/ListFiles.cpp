/*
 * Reads and writes the text files behind the no-index, website, folder and login lists. Each
 * export turns its nodes into byte lines and passes them to writeLines, which builds the whole
 * text in memory and writes it through QSaveFile. Each import reads the file through readLines,
 * parses every line into a node, and appends the node through addNew, which skips a node whose key
 * field is already listed. Errors go back to the caller as the file's error string through fail.
 */
#include "app/ListFiles.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <optional>

namespace vexora {

namespace {

// The separator is written with a blank on each side. loginFromLine splits at the bare "||" and
// trims the parts, so the blanks are optional when reading.
constexpr char kLoginSeparator[] = " || ";

// Returns false so that a caller can write "return fail(...)". The error pointer may be null.
bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

bool writeLines(const QString &path, const QByteArrayList &lines, QString *error,
    std::optional<QFileDevice::Permissions> permissions = std::nullopt)
{
    // Every line ends in LF, the last one included. An empty list writes an empty file.
    QByteArray text;
    for (const QByteArray &line : lines)
        text += line + '\n';
    // QSaveFile writes to a temporary file and replaces path only in commit(), so a failure at any
    // step below leaves the old file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, file.errorString());
    // The rights are narrowed while the new file is still empty.
    if (permissions && !file.setPermissions(*permissions))
        return fail(error, file.errorString());
    // commit() does not notice a failure to flush its buffer, so flush first.
    if (file.write(text) != text.size() || !file.flush() || !file.commit())
        return fail(error, file.errorString());
    return true;
}

// The trimmed lines of the file that can be entries.
std::optional<QByteArrayList> readLines(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, file.errorString());
        return std::nullopt;
    }
    // readAll returns whatever it managed to read, so a read error after a successful open is
    // caught by checking error().
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        fail(error, file.errorString());
        return std::nullopt;
    }
    QByteArrayList lines;
    // Splitting at LF and then trimming also removes the CR of a CR LF line.
    for (const QByteArray &raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (!line.isEmpty() && line != "http://")
            lines.append(line);
    }
    return lines;
}

bool isWebAddress(const QByteArray &text)
{
    return text.contains("://");
}

// Each insert scans the whole list and compares keys exactly, with case. Entries added earlier in
// the same import are also checked, so a key repeated within the file is kept only once.
template <typename Node, typename Key>
void addNew(std::vector<Node> &list, Node node, Key Node::*key)
{
    const bool listed
        = std::any_of(list.begin(), list.end(), [&](const Node &n) { return n.*key == node.*key; });
    if (!listed)
        list.push_back(std::move(node));
}

INDEXFOLDERSNODE folderFromLine(const QByteArray &line)
{
    const qsizetype blank = line.lastIndexOf(' ');
    if (blank >= 0) {
        QByteArray address = line.mid(blank + 1);
        if (isWebAddress(address))
            return { line.left(blank).trimmed(), address };
    }
    return { line, {} };
}

INDEXLOGINNODE loginFromLine(const QByteArray &line)
{
    INDEXLOGINNODE login;
    const qsizetype first = line.indexOf("||");
    // A line without "||" is a bare website. importLoginList keeps it only if it holds "://".
    if (first < 0) {
        login.website = line;
        return login;
    }
    login.website = line.left(first).trimmed();
    const qsizetype second = line.indexOf("||", first + 2);
    // With no second separator, the rest of the line is the user name and the password stays
    // empty.
    login.user = line.mid(first + 2, second < 0 ? -1 : second - first - 2).trimmed();
    if (second >= 0)
        login.password = line.mid(second + 2).trimmed();
    return login;
}

} // namespace

bool exportNoIndexList(const QString &path, const QByteArrayList &entries, QString *error)
{
    return writeLines(path, entries, error);
}

bool exportWebsiteList(
    const QString &path, const std::vector<INDEXWEBSITESNODE> &sites, QString *error)
{
    QByteArrayList lines;
    for (const INDEXWEBSITESNODE &site : sites)
        lines.append(site.address);
    return writeLines(path, lines, error);
}

bool exportFolderList(
    const QString &path, const std::vector<INDEXFOLDERSNODE> &folders, QString *error)
{
    QByteArrayList lines;
    for (const INDEXFOLDERSNODE &folder : folders)
        lines.append(folder.folder + ' ' + folder.address);
    return writeLines(path, lines, error);
}

bool exportLoginList(const QString &path, const std::vector<INDEXLOGINNODE> &logins, QString *error)
{
    QByteArrayList lines;
    for (const INDEXLOGINNODE &login : logins)
        lines.append(
            login.website + kLoginSeparator + login.user + kLoginSeparator + login.password);
    // writeLines sets the owner-only rights while the temporary file is still empty, before any
    // password is written to it.
    return writeLines(path, lines, error, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool importNoIndexList(const QString &path, QByteArrayList &entries, QString *error)
{
    const std::optional<QByteArrayList> lines = readLines(path, error);
    if (!lines)
        return false;
    // entries grows as lines are appended, so a line repeated within the file is also added only
    // once.
    for (const QByteArray &line : *lines)
        if (!entries.contains(line))
            entries.append(line);
    return true;
}

bool importWebsiteList(const QString &path, std::vector<INDEXWEBSITESNODE> &sites, QString *error)
{
    const std::optional<QByteArrayList> lines = readLines(path, error);
    if (!lines)
        return false;
    for (const QByteArray &line : *lines)
        if (isWebAddress(line))
            addNew(sites, INDEXWEBSITESNODE { line, {} }, &INDEXWEBSITESNODE::address);
    return true;
}

bool importFolderList(const QString &path, std::vector<INDEXFOLDERSNODE> &folders, QString *error)
{
    const std::optional<QByteArrayList> lines = readLines(path, error);
    if (!lines)
        return false;
    for (const QByteArray &line : *lines)
        addNew(folders, folderFromLine(line), &INDEXFOLDERSNODE::folder);
    return true;
}

bool importLoginList(const QString &path, std::vector<INDEXLOGINNODE> &logins, QString *error)
{
    const std::optional<QByteArrayList> lines = readLines(path, error);
    if (!lines)
        return false;
    for (const QByteArray &line : *lines) {
        INDEXLOGINNODE login = loginFromLine(line);
        // The test runs on the split-off website, so a line whose website lacks "://" is dropped
        // along with its user name and password. Logins are compared by website only.
        if (isWebAddress(login.website))
            addNew(logins, std::move(login), &INDEXLOGINNODE::website);
    }
    return true;
}

} // namespace vexora
