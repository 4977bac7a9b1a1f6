#include "platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>
#include <filesystem>

namespace vexora::fs {

namespace stdfs = std::filesystem;

namespace {

stdfs::path toPath(const QString &path)
{
    return stdfs::path(QFile::encodeName(path).toStdString());
}

bool report(const std::error_code &ec, QString *error)
{
    if (!ec)
        return true;
    if (error)
        *error = errorText(ec);
    return false;
}

} // namespace

QString errorText(const std::error_code &ec)
{
    return QString::fromLocal8Bit(ec.message());
}

QString errorText(int errnoValue)
{
    return QString::fromLocal8Bit(std::strerror(errnoValue));
}

QString withTrailingSeparator(const QString &folder)
{
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

bool isFolder(const QString &path)
{
    std::error_code ec;
    return !path.isEmpty() && stdfs::is_directory(toPath(path), ec);
}

bool exists(const QString &path)
{
    std::error_code ec;
    return !path.isEmpty() && stdfs::exists(toPath(path), ec);
}

bool createFolder(const QString &path, QString *error)
{
    std::error_code ec;
    stdfs::create_directories(toPath(path), ec);
    if (!ec && !isFolder(path))
        ec = std::make_error_code(std::errc::not_a_directory);
    return report(ec, error);
}

bool copyFile(const QString &from, const QString &to, bool overwrite, QString *error)
{
    std::error_code ec;
    stdfs::copy_file(toPath(from), toPath(to),
                     overwrite ? stdfs::copy_options::overwrite_existing
                               : stdfs::copy_options::none,
                     ec);
    return report(ec, error);
}

bool copyFileWritable(const QString &from, const QString &to, QString *error)
{
    if (!copyFile(from, to, true, error))
        return false;
    std::error_code ec;
    stdfs::permissions(toPath(to), stdfs::perms::owner_read | stdfs::perms::owner_write,
                       stdfs::perm_options::add, ec);
    return report(ec, error);
}

bool sameContents(const QString &a, const QString &b)
{
    QFile first(a);
    QFile second(b);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly))
        return false;
    return first.size() == second.size() && first.readAll() == second.readAll();
}

bool copyFolderContents(const QString &from, const QString &to, QString *error)
{
    if (!createFolder(to, error))
        return false;
    std::error_code ec;
    stdfs::copy(toPath(from), toPath(to),
                stdfs::copy_options::recursive | stdfs::copy_options::overwrite_existing
                        | stdfs::copy_options::copy_symlinks,
                ec);
    return report(ec, error);
}

bool removeFolderContents(const QString &path, QString *error)
{
    std::error_code ec;
    stdfs::directory_iterator it(toPath(path), ec);
    if (ec)
        return report(ec, error);
    for (const auto &entry : it) {
        stdfs::remove_all(entry.path(), ec);
        if (ec)
            return report(ec, error);
    }
    return true;
}

bool removeFolder(const QString &path, QString *error)
{
    std::error_code ec;
    stdfs::remove_all(toPath(path), ec);
    return report(ec, error);
}

bool removeFile(const QString &path, QString *error)
{
    std::error_code ec;
    if (!stdfs::remove(toPath(path), ec) && !ec)
        ec = std::make_error_code(std::errc::no_such_file_or_directory);
    return report(ec, error);
}

bool renamePath(const QString &from, const QString &to, QString *error)
{
    std::error_code ec;
    if (exists(to))
        ec = std::make_error_code(std::errc::file_exists);
    else
        stdfs::rename(toPath(from), toPath(to), ec);
    return report(ec, error);
}

QStringList subFolders(const QString &path)
{
    return QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot,
                                QDir::Name | QDir::IgnoreCase);
}

QStringList filesMatching(const QString &path, const QStringList &nameFilters)
{
    return QDir(path).entryList(nameFilters, QDir::Files,
                                QDir::Name | QDir::IgnoreCase);
}

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions,
                         QString *error)
{
    QSaveFile file(path);
    // The rights are narrowed while the new file is still empty; commit() does
    // not notice a failure to flush its buffer, so flush first.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(permissions)
        || file.write(bytes) != bytes.size() || !file.flush() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace vexora::fs
