#include "indexing/DocumentConverters.h"

#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "platform/Translator.h"

#include <QFileInfo>

namespace vexora {

namespace {

struct ToolInfo
{
    const char *name;
    const char *folder; // below the tools folder
    const char *package; // the Debian package that has it
    const char *kind;    // the documents it reads, for the missing-program line
};

constexpr ToolInfo kTools[ProgramConverters::ToolCount] = {
    { "pdftotext", "pdf", "poppler-utils", "PDF" },
    { "pdfinfo", "pdf", "poppler-utils", "PDF" },
    { "unrtf", "rtf", "unrtf", "RTF" },
    { "antiword", "doc", "antiword", "Word (DOC)" },
    { "xls2csv", "xls", "catdoc", "Excel (XLS)" },
    { "catppt", "ppt", "catdoc", "PowerPoint (PPT)" },
};

// A document named "-x.pdf" must not become an option of the converter.
QString asArgument(const QString &path)
{
    return path.startsWith(u'-') ? QStringLiteral("./") + path : path;
}

// How messages name the document at path: a copy by the document's own path.
QString named(const QString &path, const ConversionContext &context)
{
    return context.documentPath.isEmpty() ? path : context.documentPath;
}

// The first line of what a converter said on its error stream, where the
// converter named the file it read, by the document's name.
QString firstLine(const QByteArray &errors, const QString &path, const ConversionContext &context)
{
    const QByteArray line = errors.trimmed().split('\n').value(0).trimmed();
    QString text = QString::fromLocal8Bit(line.left(kMessageBuffer));
    if (!context.documentPath.isEmpty())
        text.replace(path, context.documentPath);
    return text;
}

// False, with the first line the program wrote on its error stream, when it
// ended with an error.
bool exitedWell(const ChildResult &child, const QString &document, const ConversionContext &context)
{
    if (child.exitCode == 0)
        return true;
    QString why = firstLine(child.errors, document, context);
    if (why.isEmpty())
        why = QStringLiteral("the converter ended with exit status %1").arg(child.exitCode);
    if (context.reportError)
        context.reportError(QStringLiteral("%1: %2").arg(named(document, context), why));
    return false;
}

} // namespace

struct ProgramConverters::Run
{
    ChildResult child;
};

ProgramConverters::ProgramConverters(ConverterSettings settings, const Translator &translator)
    : m_settings(std::move(settings))
    , m_translator(translator)
    , m_codePage(m_settings.SelCodePage)
{
}

bool ProgramConverters::run(Tool tool, const QString &document, QStringList arguments,
                            const ConversionContext &context, const char *startFailure, Run &result)
{
    const ToolInfo &info = kTools[tool];
    const auto report = [&](const QString &text) {
        if (context.reportError)
            context.reportError(text);
    };
    ChildRequest request;
    request.program = QLatin1String(info.name);
    if (!m_settings.toolsFolder.isEmpty()) {
        const QString own = fs::withTrailingSeparator(m_settings.toolsFolder) + QLatin1String(info.folder)
            + u'/' + QLatin1String(info.name);
        if (QFileInfo(own).isExecutable())
            request.program = own;
        // antiword finds its character mappings beside itself.
        if (tool == AntiWord && fs::isFolder(fs::withTrailingSeparator(m_settings.toolsFolder) + QStringLiteral("doc")))
            request.environment << QStringLiteral("ANTIWORDHOME=%1doc").arg(fs::withTrailingSeparator(m_settings.toolsFolder));
    }
    if (findProgram(request.program).isEmpty()) {
        if (!m_missingReported[tool].exchange(true))
            report(QStringLiteral("The program %1 is not installed, so %2 documents cannot be indexed: "
                                  "install the Debian package %3.")
                       .arg(QLatin1String(info.name), QLatin1String(info.kind), QLatin1String(info.package)));
        return false;
    }
    request.arguments = std::move(arguments);
    request.timeLimitMs = std::max(0, m_settings.timeLimitSeconds) * 1000;
    request.stop = context.stop;
    // Enough for the limit even when the project's set needs fewer bytes.
    request.outputLimit = context.textLimit;
    result.child = runChild(request);
    switch (result.child.outcome) {
    case ChildResult::Outcome::Exited:
        return true;
    case ChildResult::Outcome::NotStarted:
        report(QString::fromLatin1(startFailure).arg(named(document, context), result.child.error));
        return false;
    case ChildResult::Outcome::TimedOut:
        report(QStringLiteral("%1: %2 did not finish within %3 seconds and was stopped.")
                   .arg(named(document, context), QLatin1String(info.name))
                   .arg(m_settings.timeLimitSeconds));
        return false;
    case ChildResult::Outcome::Stopped:
        return false; // the user stopped indexing
    case ChildResult::Outcome::Crashed:
        report(QStringLiteral("%1: %2").arg(named(document, context), result.child.error));
        return false;
    }
    return false;
}

bool ProgramConverters::ConvertPdfToText(const QString &pdfPath, const QString &textFile,
                                         const ConversionContext &context)
{
    Run run;
    if (!this->run(PdfToText, pdfPath,
                   { QStringLiteral("-enc"), QStringLiteral("UTF-8"), asArgument(pdfPath), asArgument(textFile) },
                   context, "Create process to read the PDF file \"%1\" failure! %2", run))
        return false;
    const auto report = [&](const QString &text) {
        if (context.reportError)
            context.reportError(text);
    };
    switch (run.child.exitCode) {
    case 0:
        return true;
    case 1:
        report(QStringLiteral("Can't open the PDF file \"%1\" for read!")
                   .arg(named(pdfPath, context)));
        break;
    case 2:
        report(QStringLiteral("Can't create file \"%1\" for write!").arg(textFile));
        break;
    case 3:
        report(QStringLiteral("You have no permission to read text from the PDF file \"%1\"!")
                   .arg(named(pdfPath, context)));
        break;
    default:
        report(QStringLiteral("Read text from the PDF file \"%1\" failure!")
                   .arg(named(pdfPath, context)));
        break;
    }
    return false;
}

bool ProgramConverters::GetPdfInfo(const QString &pdfPath, DocumentProperties &properties, bool &copyAllowed,
                                   const ConversionContext &context)
{
    Run run;
    if (!this->run(PdfInfo, pdfPath, { QStringLiteral("-enc"), QStringLiteral("UTF-8"), asArgument(pdfPath) },
                   context, "Create process to get info from PDF file \"%1\" failure! %2", run)
        || run.child.exitCode != 0)
        return false;
    const struct
    {
        QByteArrayView name;
        QByteArray DocumentProperties::*field;
    } fields[] = {
        { "Title:", &DocumentProperties::docTitle },
        { "Keywords:", &DocumentProperties::docKeywords },
        { "Subject:", &DocumentProperties::docDescription },
    };
    for (const QByteArray &raw : run.child.output.split('\n')) {
        const QByteArray line = raw.trimmed();
        // "Encrypted:      yes (print:yes copy:no change:no ...)"
        if (line.startsWith("Encrypted:") && line.contains(" copy:no"))
            copyAllowed = false;
        for (const auto &field : fields)
            if (line.startsWith(field.name))
                properties.*field.field = m_codePage.fromUtf8(line.mid(field.name.size()).trimmed());
    }
    return true;
}

bool ProgramConverters::ConvertRtfToText(const QString &path, QByteArray &text, const ConversionContext &context)
{
    // unrtf's own text output turns every character beyond ASCII into "?"; the
    // tags shipped in the tools folder write them as "&#N;" instead.
    const QString tags = fs::withTrailingSeparator(m_settings.toolsFolder) + QStringLiteral("rtf");
    const bool ownTags = !m_settings.toolsFolder.isEmpty() && QFileInfo::exists(tags + QStringLiteral("/vexoratext.conf"));
    QStringList arguments;
    if (ownTags)
        arguments << QStringLiteral("-P") << tags << QStringLiteral("-t") << QStringLiteral("vexoratext");
    else
        arguments << QStringLiteral("--text");
    // unrtf stores the pictures of a document in its working folder unless
    // told not to.
    arguments << QStringLiteral("--nopict") << asArgument(path);
    QByteArray output;
    if (!convert(UnRtf, path, arguments, context, "Create process to read RTF file \"%1\" failure! %2", output))
        return false;
    // unrtf writes its header and the document's properties (keywords on a
    // line of their own) before a line of dashes that opens the body;
    // comments inside the body stand on "###" lines.
    QByteArrayList lines = output.split('\n');
    const qsizetype start = lines.indexOf("-----------------");
    if (start >= 0)
        lines.remove(0, start + 1);
    lines.removeIf([](const QByteArray &line) { return line.startsWith("###"); });
    const QByteArray body = lines.join('\n');
    // Without them unrtf writes ISO-8859-1.
    text = m_codePage.fromUtf8(ownTags ? DecodeCharacterReferences(body) : QString::fromLatin1(body).toUtf8());
    return true;
}

bool ProgramConverters::convert(Tool tool, const QString &path, QStringList arguments,
                                const ConversionContext &context, const char *startFailure, QByteArray &output)
{
    Run run;
    if (!this->run(tool, path, std::move(arguments), context, startFailure, run)
        || !exitedWell(run.child, path, context))
        return false;
    output = std::move(run.child.output);
    return true;
}

bool ProgramConverters::ConvertDocToText(const QString &path, QByteArray &text, const ConversionContext &context)
{
    // A file that is no Word document, or one antiword cannot read, fails
    // with antiword's own words.
    QByteArray output;
    if (!convert(AntiWord, path, { QStringLiteral("-m"), QStringLiteral("UTF-8.txt"), asArgument(path) }, context,
                 "Create process to read DOC file \"%1\" failure! %2", output))
        return false;
    text = m_codePage.fromUtf8(output);
    return true;
}

bool ProgramConverters::ConvertXlsToText(const QString &path, QByteArray &text, const ConversionContext &context)
{
    QByteArray output;
    if (!convert(Xls2Csv, path, { QStringLiteral("-d"), QStringLiteral("utf-8"), asArgument(path) }, context,
                 "Create process to read XLS file \"%1\" failure! %2", output))
        return false;
    text = m_codePage.fromUtf8(CellTextOfCsv(output));
    return true;
}

bool ProgramConverters::ConvertPptToText(const QString &path, QByteArray &text, const ConversionContext &context)
{
    QByteArray output;
    if (!convert(CatPpt, path, { QStringLiteral("-d"), QStringLiteral("utf-8"), asArgument(path) }, context,
                 "Create process to read PPT file \"%1\" failure! %2", output))
        return false;
    text = m_codePage.fromUtf8(output);
    return true;
}

QByteArray DecodeCharacterReferences(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 2 < text.size() && text[i + 1] == '#') {
            qsizetype end = i + 2;
            char32_t code = 0;
            while (end < text.size() && end - i < 10 && text[end] >= '0' && text[end] <= '9')
                code = code * 10 + char32_t(text[end++] - '0');
            if (end > i + 2 && end < text.size() && text[end] == ';' && code > 0 && code <= 0x10FFFF
                && (code < 0xD800 || code > 0xDFFF)) {
                out += QString::fromUcs4(&code, 1).toUtf8();
                i = end;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

QByteArray CellTextOfCsv(QByteArrayView csv)
{
    // xls2csv quotes text cells ("a ""b"""), separates them with commas and
    // ends each sheet with a form feed.
    QByteArray text;
    text.reserve(csv.size());
    bool quoted = false;
    for (qsizetype i = 0; i < csv.size(); ++i) {
        const char c = csv[i];
        if (quoted) {
            if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
                text += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                text += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            text += ' ';
        } else if (c == '\f') {
            text += '\n';
        } else {
            text += c;
        }
    }
    return text;
}

} // namespace vexora
