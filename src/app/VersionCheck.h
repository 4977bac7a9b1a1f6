#pragma once

#include "app/Dialogs.h"

#include <QString>

namespace vexora {

// Where the version information file lives unless the profile names another address.
inline constexpr char kDefaultVersionCheckUrl[] = "https://vexora.example.org/version.ini";

enum class VersionCheckResult {
    Failed, // the version file could not be downloaded
    UpToDate, // the published version is not newer
    NewerDeclined, // newer, and the user did not answer Yes
    NewerOpened, // newer, and the download address was handed to the desktop
    NewerNotOpened, // newer and Yes, but the address is not http/https or would not open
};

// Compares two version texts: negative when a is older than b, 0 when they are the
// same version, positive when a is newer. The texts are split at "." and compared
// part by part; a missing part counts as "0", so "2.82" equals "2.82.0". Each part
// compares first by the number its leading digits form (none counts as 0, leading
// zeros do not count), then by the rest of the part as plain text, so "3.0beta" is
// newer than "3.0" and "3.0b" newer than "3.0a". Blanks around parts are ignored.
int compareVersions(const QString &a, const QString &b);

// Downloads the version information file from versionFileUrl into a uniquely named
// file in tempFolder, reads the published version and, when it is newer than
// programVersion ("V2.82"), offers to open its download address. Every outcome is
// told to the user through dialogs; the downloaded file is always removed.
VersionCheckResult CheckNewVersion(Dialogs &dialogs, const QString &versionFileUrl,
    const QString &programVersion, const QString &tempFolder);

} // namespace vexora
