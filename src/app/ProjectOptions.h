#pragma once

#include "platform/Protect.h"

#include <QByteArray>
#include <QString>

namespace vexora {

class Translator;

// What loading and saving options need from the running program.
struct OptionsContext
{
    const Translator *translator = nullptr; // for the TRANSLATE defaults; null = English
    QString defaultOutputFolder;            // ends in "/"
    int defaultSelCodePage = 31;
    QByteArray passphrase = kDefaultPassphrase;
};

// One field per key of Options.ini (filled in by the options unit).
struct ProjectOptions
{
    QByteArray ProjectID; // the project password, decoded
    QByteArray VersionName;
    QByteArray VersionNumber;
};

bool isEncodedFormat(const QByteArray &versionName, const QByteArray &versionNumber);
ProjectOptions LoadOptions(const QString &optionsFile, const OptionsContext &context);
bool SaveOptions(const ProjectOptions &options, const QString &optionsFile,
                 const OptionsContext &context, QString *error);

} // namespace vexora
