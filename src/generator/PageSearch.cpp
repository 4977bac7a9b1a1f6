#include "generator/PageSearch.h"

#include "platform/FileSystem.h"
#include "platform/Translator.h"

#include <QFile>

#include <algorithm>

namespace vexora::build {

namespace {

// One line without its line break (LF or CR LF).
QByteArray readLine(QFile &file)
{
    QByteArray line = file.readLine();
    if (line.endsWith('\n'))
        line.chop(line.endsWith("\r\n") ? 2 : 1);
    return line;
}

// Web pages are written in text mode: every line break becomes CR LF.
void writeText(QFile &file, const QByteArray &text)
{
    QByteArray bytes = text;
    file.write(bytes.replace("\n", "\r\n"));
}

QString writeFailure(const QFile &file)
{
    return QStringLiteral("Write file '%1' failure! \n%2").arg(file.fileName(), file.errorString());
}

enum class BodyTag { Looking, InBodyTag, Done };

void copyWithBlock(QFile &in, QFile &out, const QByteArray &block)
{
    BodyTag state = BodyTag::Looking;
    while (!in.atEnd()) {
        const QByteArray line = readLine(in);
        qsizetype close = -1;
        if (state == BodyTag::Looking) {
            // Lower-casing is ASCII only, so positions stay those of the line.
            const qsizetype body = line.toLower().indexOf("<body");
            if (body >= 0) {
                close = line.indexOf('>', body + 5);
                if (close < 0)
                    state = BodyTag::InBodyTag;
            }
        } else if (state == BodyTag::InBodyTag) {
            close = line.indexOf('>');
        }
        if (close < 0) {
            writeText(out, line + '\n');
            continue;
        }
        writeText(out, line.left(close + 1) + "\n\n" + block);
        const QByteArray rest = line.mid(close + 1);
        if (!rest.isEmpty())
            writeText(out, rest + '\n');
        state = BodyTag::Done;
    }
}

// Puts the backup back in place of a page that could not be rewritten.
void restore(const QString &backup, const QString &page)
{
    fs::copyFile(backup, page, true, nullptr);
}

// Writes the folder's psearchfunc.js; false when the command has to end.
bool writeScript(const QString &script, const QString &source, const BuildReport &report)
{
    QString error;
    if (fs::exists(script) && !fs::removeFile(script, &error)) {
        report.Message(QStringLiteral("Overwrite file '%1' failure! \n%2").arg(script, error));
        return false;
    }
    QFile out(script);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        report.Message(QStringLiteral("Open file \"%1\" for write failure! Make sure you have "
                                      "right to write the file.")
                           .arg(script));
        return false;
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        report.Message(QStringLiteral("Open file '%1' failure! Please retry later.").arg(source));
        return false;
    }
    out.write(PageSearchScript(in.readAll()));
    if (!out.flush() || out.error() != QFileDevice::NoError) {
        report.Message(writeFailure(out));
        return false;
    }
    return true;
}

} // namespace

bool InsertPageBlock(const QString &pagePath, const QByteArray &block, const BuildReport &report)
{
    const QString backup = pagePath + QStringLiteral(".bak");
    QString error;
    if (!fs::copyFile(pagePath, backup, true, &error)) {
        report.Message(
            QStringLiteral("Backup file '%1' to '%2' failure! \n%3").arg(pagePath, backup, error));
        return false;
    }
    if (!fs::removeFile(pagePath, &error)) {
        report.Message(QStringLiteral("Overwrite file '%1' failure! \n%2").arg(pagePath, error));
        return false;
    }
    QFile out(pagePath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        report.Message(QStringLiteral("Open file \"%1\" for write failure! Make sure you have "
                                      "right to write the file.")
                           .arg(pagePath));
        restore(backup, pagePath);
        return false;
    }
    // The new page keeps the old one's access rights.
    out.setPermissions(QFile::permissions(backup));
    QFile in(backup);
    if (!in.open(QIODevice::ReadOnly)) {
        report.Message(
            QStringLiteral("Open file '%1' for read failure! Please retry later.").arg(backup));
        out.close();
        restore(backup, pagePath);
        return false;
    }
    copyWithBlock(in, out, block);
    // A page cut short by a failed write (a full disk) must not pass for done.
    if (!out.flush() || out.error() != QFileDevice::NoError) {
        report.Message(writeFailure(out));
        out.close();
        restore(backup, pagePath);
        return false;
    }
    return true;
}

QString PageSearchSourcePath(const QString &scriptFolder)
{
    return fs::withTrailingSeparator(scriptFolder) + QStringLiteral("JS/psearchfunc.js");
}

QByteArray PageSearchScript(const QByteArray &source)
{
    QByteArray script = "eval(unescape(\"";
    script.reserve(source.size() + 20);
    for (const char c : source) {
        if (c != '\r' && c != '\n')
            script.append(c);
    }
    script.append("\"));");
    return script;
}

bool CreatePageSearchEngine(const QStringList &pages, const QString &scriptFolder,
    const Translator &translator, const BuildReport &report)
{
    const QString source = PageSearchSourcePath(scriptFolder);
    if (!fs::exists(source)) {
        report.Message(
            translator.TranslateKey("The system file is damaged!You must reinstall this software.",
                "The system file is damaged!\nYou must reinstall this software."));
        return false;
    }
    for (const QString &page : pages) {
        const qsizetype cut
            = std::max(page.lastIndexOf(QLatin1Char('/')), page.lastIndexOf(QLatin1Char('\\')));
        InsertPageBlock(page, kPageSearchBlock, report);
        if (!writeScript(page.left(cut + 1) + QStringLiteral("psearchfunc.js"), source, report))
            return false;
    }
    return true;
}

} // namespace vexora::build
