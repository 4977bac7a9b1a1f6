#include "app/VersionCheck.h"

#include "platform/HttpDownload.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryFile>
#include <QUrl>

namespace vexora {

namespace {

constexpr int kVersionBuffer = 100;
constexpr int kAddressBuffer = 260;

struct VersionInfo
{
    QString version;
    QString page; // published but not shown
    QString url;
};

VersionInfo readVersionInfo(const QString &path)
{
    const IniFile ini = IniFile::load(path);
    VersionInfo info;
    info.version = QString::fromUtf8(ini.readString("Version", "Version", "1.0", kVersionBuffer));
    info.page = QString::fromUtf8(ini.readString("Page", "Page", {}, kAddressBuffer));
    info.url = QString::fromUtf8(ini.readString("URL", "URL", {}, kAddressBuffer));
    return info;
}

struct VersionPart
{
    QString number; // the leading digits without leading zeros
    QString rest;
};

VersionPart splitPart(const QString &text)
{
    const QString part = text.trimmed();
    qsizetype digits = 0;
    while (digits < part.size() && part[digits] >= u'0' && part[digits] <= u'9')
        ++digits;
    qsizetype zeros = 0;
    while (zeros < digits && part[zeros] == u'0')
        ++zeros;
    return { part.mid(zeros, digits - zeros), part.mid(digits) };
}

// Numbers of any length compare without overflow: longer is larger, then digit by digit.
int compareNumbers(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

// Only web addresses go to the desktop: a version file must not make us open a local
// program or file.
bool isWebAddress(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https")
        && !url.host().isEmpty();
}

} // namespace

int compareVersions(const QString &a, const QString &b)
{
    const QStringList left = a.split(u'.');
    const QStringList right = b.split(u'.');
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const VersionPart x = splitPart(left.value(i));
        const VersionPart y = splitPart(right.value(i));
        if (const int byNumber = compareNumbers(x.number, y.number); byNumber != 0)
            return sign(byNumber);
        if (const int byRest = x.rest.compare(y.rest); byRest != 0)
            return sign(byRest);
    }
    return 0;
}

VersionCheckResult CheckNewVersion(Dialogs &dialogs, const QString &versionFileUrl,
    const QString &programVersion, const QString &tempFolder)
{
    QString current = programVersion.trimmed();
    if (current.startsWith(u'V') || current.startsWith(u'v'))
        current.remove(0, 1);

    // A unique name: several users or program instances may share the folder.
    const QString folder = tempFolder.isEmpty() ? QDir::tempPath() : tempFolder;
    QTemporaryFile target(QDir(folder).filePath(QStringLiteral("version-XXXXXX.ini")));
    HttpDownloadOptions options;
    options.userAgent = "Vexora/" + current.toUtf8();
    // The empty placeholder reserves the name; the download replaces it, and the
    // QTemporaryFile removes whatever stands under that name when it goes.
    bool downloaded = target.open();
    if (downloaded) {
        target.close();
        downloaded = downloadToFile(versionFileUrl, target.fileName(), nullptr, options);
    }
    if (!downloaded) {
        dialogs.message(QStringLiteral("Check new version failure! Please check your network "
                                       "connect."),
            MessageIcon::Warning);
        return VersionCheckResult::Failed;
    }
    const VersionInfo info = readVersionInfo(target.fileName());
    target.remove();

    if (compareVersions(info.version, current) <= 0) {
        dialogs.message(QStringLiteral("No new version is released."), MessageIcon::None);
        return VersionCheckResult::UpToDate;
    }
    const QString question = QStringLiteral("Current version is %1, newest version is %2. Do you "
                                            "want to download the newest version?")
                                 .arg(current, info.version);
    if (dialogs.question(question) != Answer::Yes)
        return VersionCheckResult::NewerDeclined;
    if (!isWebAddress(info.url) || !dialogs.openExternal(info.url.trimmed()))
        return VersionCheckResult::NewerNotOpened;
    return VersionCheckResult::NewerOpened;
}

} // namespace vexora
