#include "support/PageTesting.h"

#include "support/TempHome.h"

#include <QFile>

namespace vexora::test {

ProjectOptions throughOptionsFile(const ProjectOptions &options, const QString &file,
                                  const OptionsContext &context)
{
    QString error;
    EXPECT_TRUE(SaveOptions(options, file, context, &error)) << error.toStdString();
    return LoadOptions(file, context);
}

QStringList optionsFileDifferences(const ProjectOptions &actual, const ProjectOptions &expected,
                                   const QString &file, const OptionsContext &context)
{
    const auto lines = [&](const ProjectOptions &options) {
        QFile::remove(file); // no keys left over from the other record
        QString error;
        EXPECT_TRUE(SaveOptions(options, file, context, &error)) << error.toStdString();
        return QString::fromUtf8(readFile(file)).split(QLatin1Char('\n'));
    };
    const QStringList a = lines(actual);
    const QStringList b = lines(expected);
    QStringList out;
    for (const QString &line : a)
        if (!b.contains(line))
            out.append(QLatin1Char('-') + line);
    for (const QString &line : b)
        if (!a.contains(line))
            out.append(QLatin1Char('+') + line);
    return out;
}

} // namespace vexora::test
