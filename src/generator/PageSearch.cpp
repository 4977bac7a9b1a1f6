#include "generator/PageSearch.h"

#include "generator/WebPageFile.h"
#include "platform/FileSystem.h"
#include "platform/Translator.h"

#include <QFile>

#include <algorithm>

namespace vexora::build {

namespace {

// Web pages are written in text mode: every line break becomes CR LF.
void writeText(QIODevice &file, const QByteArray &text)
{
    QByteArray bytes = text;
    file.write(bytes.replace("\n", "\r\n"));
}

enum class BodyTag { Looking, InBodyTag, Done };

void copyWithBlock(const QByteArray &page, QIODevice &out, const QByteArray &block)
{
    BodyTag state = BodyTag::Looking;
    QByteArrayList lines = page.split('\n');
    // A final line break ends the last line; it starts no empty one.
    if (page.isEmpty() || page.endsWith('\n'))
        lines.removeLast();
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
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

QString openForWriteFailure(const QString &path)
{
    return QStringLiteral("Open file \"%1\" for write failure! Make sure you have "
                          "right to write the file.")
        .arg(path);
}

// Puts the new file in place; false after saying why. A link that stood
// there is replaced, and the user told.
bool commit(fs::ReplacingFile &out, const Translator &translator, const BuildReport &report)
{
    if (!out.commit()) {
        report.Message((out.failedToReplace() ? QStringLiteral("Overwrite file '%1' failure! \n%2")
                                              : QStringLiteral("Write file '%1' failure! \n%2"))
                           .arg(out.target(), out.errorString()));
        return false;
    }
    if (out.replacedLink())
        report.Message(ReplacedLinkNotice(translator, out.target()));
    return true;
}

// Writes the folder's psearchfunc.js; false when the command has to end.
bool writeScript(const QString &script, const QString &source, const Translator &translator,
    const BuildReport &report)
{
    fs::ReplacingFile out(script);
    if (!out.open()) {
        report.Message(openForWriteFailure(script));
        return false;
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        report.Message(QStringLiteral("Open file '%1' failure! Please retry later.").arg(source));
        return false;
    }
    out.write(PageSearchScript(in.readAll()));
    return commit(out, translator, report);
}

} // namespace

bool InsertPageBlock(const QString &pagePath, const QByteArray &block, const BuildReport &report,
    const Translator &translator)
{
    // The page is read once: the copy and the new page are made from these
    // bytes, never from a file someone could swap meanwhile.
    QFile in(pagePath);
    const QString backup = pagePath + QStringLiteral(".bak");
    if (!in.open(QIODevice::ReadOnly)) {
        report.Message(QStringLiteral("Backup file '%1' to '%2' failure! \n%3")
                           .arg(pagePath, backup, in.errorString()));
        return false;
    }
    const QByteArray page = in.readAll();
    const QFileDevice::Permissions rights = in.permissions();
    in.close();
    bool backupWasLink = false;
    QString error;
    if (!fs::writeFileAtomically(backup, page, rights, &error, &backupWasLink)) {
        report.Message(
            QStringLiteral("Backup file '%1' to '%2' failure! \n%3").arg(pagePath, backup, error));
        return false;
    }
    if (backupWasLink)
        report.Message(ReplacedLinkNotice(translator, backup));
    // The new page keeps the old one's access rights.
    fs::ReplacingFile out(pagePath);
    if (!out.open(rights)) {
        report.Message(openForWriteFailure(pagePath));
        return false;
    }
    copyWithBlock(page, out.device(), block);
    return commit(out, translator, report);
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
        InsertPageBlock(page, kPageSearchBlock, report, translator);
        if (!writeScript(
                page.left(cut + 1) + QStringLiteral("psearchfunc.js"), source, translator, report))
            return false;
    }
    return true;
}

} // namespace vexora::build
