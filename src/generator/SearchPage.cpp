/*
 * Copies a template search page to an output page line by line, adapting it to the search
 * settings. RewriteSearchPage opens a file that replaces the output page along with the template,
 * then one PageRewriter writes every line with a CR LF ending. For each line, the rewriter adds a
 * target attribute after the form's name, cuts the web data include statement and drops the result
 * frame. m_inFrame carries a frame that spans lines from one line to the next. The output takes
 * the place of the old page only when commit succeeds, and a replaced link is reported.
 */
#include "generator/SearchPage.h"

#include "generator/ScriptLiteral.h"
#include "platform/FileSystem.h"

#include <QFile>

namespace vexora::build {

namespace {

constexpr char kFormName[] = "name=\"formSear\"";
// The target goes after the form's name and the one character that follows it.
constexpr qsizetype kTargetOffset = (sizeof(kFormName) - 1) + 1;
constexpr char kFrameStart[] = "<IFRAME";
constexpr char kFrameEnd[] = "</IFRAME>";
constexpr qsizetype kFrameEndLength = sizeof(kFrameEnd) - 1;

QByteArray readLine(QFile &file)
{
    QByteArray line = file.readLine();
    // Strips LF or CR LF; a last line without a break is kept as read.
    if (line.endsWith('\n'))
        line.chop(line.endsWith("\r\n") ? 2 : 1);
    return line;
}

QByteArray formTarget(const SearchPageSettings &s)
{
    // Type 1 uses a new window, while types 2 and 3 use the configured target, escaped as an
    // attribute in the page's code page; other types add nothing. The trailing blank separates the
    // target from the next attribute.
    switch (s.OutputWindowType) {
    case 1:
        return "target=\"_blank\" ";
    case 2:
    case 3:
        return "target=\"" + HtmlAttribute(s.OutPutTarget, CodePage(s.SelCodePage)) + "\" ";
    default:
        return {};
    }
}

QByteArray webDataInclude(int scriptType)
{
    switch (scriptType) {
    case 1:
        return "#include file=\"webdata.asp\"";
    case 2:
        return "include(\"webdata.php\");";
    default:
        return {};
    }
}

class PageRewriter
{
public:
    // A target is added only for script types 1 and 2, the include is cut only for a database
    // search, and the frame is kept only for output type 3.
    explicit PageRewriter(const SearchPageSettings &s)
        : m_target(s.ScriptType == 1 || s.ScriptType == 2 ? formTarget(s) : QByteArray())
        , m_include(s.UseDatabaseSearch != 0 ? webDataInclude(s.ScriptType) : QByteArray())
        , m_removeFrame(s.OutputWindowType != 3)
    { }

    void copy(QFile &in, QIODevice &out)
    {
        while (!in.atEnd()) {
            QByteArray line = readLine(in);
            // Lines are dropped until the one holding the frame's end; what follows that end is
            // kept as a line of its own.
            if (m_inFrame) {
                const qsizetype end = line.indexOf(kFrameEnd);
                if (end < 0)
                    continue;
                m_inFrame = false;
                write(out, line.mid(end + kFrameEndLength));
                continue;
            }
            addTarget(line);
            if (!m_include.isEmpty())
                line.replace(m_include, QByteArray());
            if (m_removeFrame)
                removeFrame(line);
            write(out, line);
        }
    }

private:
    // Every line, the last one included, ends in CR LF.
    static void write(QIODevice &out, const QByteArray &line) { out.write(line + "\r\n"); }

    void addTarget(QByteArray &line) const
    {
        if (m_target.isEmpty())
            return;
        const qsizetype form = line.indexOf(kFormName);
        // qMin keeps the insert point inside the line when the name ends the line.
        if (form >= 0)
            line.insert(qMin(form + kTargetOffset, line.size()), m_target);
    }

    // Keeps what stands before the result frame and after its end; a frame
    // that does not end on its line drops the lines up to its end.
    void removeFrame(QByteArray &line)
    {
        const qsizetype start = line.indexOf(kFrameStart);
        // Matching is case-sensitive: the line needs an upper-case <IFRAME and name="result"
        // exactly.
        if (start < 0 || !line.contains("name=\"result\""))
            return;
        const qsizetype end = line.indexOf(kFrameEnd, start);
        if (end < 0) {
            m_inFrame = true;
            line.truncate(start);
        } else {
            line = line.left(start) + line.mid(end + kFrameEndLength);
        }
    }

    const QByteArray m_target;
    const QByteArray m_include;
    const bool m_removeFrame;
    bool m_inFrame = false;
};

} // namespace

bool RewriteSearchPage(const SearchPageSettings &settings, const QString &templatePage,
    const QString &outputPage, const BuildReport &report)
{
    // A JavaScript engine with output type 3 needs no change, so the copied page is left as it is
    // and the call counts as a success.
    if (settings.ScriptType == 0 && settings.OutputWindowType == 3)
        return true;
    // A new file renamed over the copied one: a link that stood there is
    // replaced, never written through.
    fs::ReplacingFile out(outputPage);
    // Both files are opened before either is checked, and an unreadable template is reported
    // before an unwritable output.
    const bool created = out.open();
    QFile in(templatePage);
    if (!in.open(QIODevice::ReadOnly)) {
        report.Message(
            QStringLiteral("Open file \"%1\" failure! Please retry later.").arg(templatePage));
        return false;
    }
    if (!created) {
        report.Message(QStringLiteral("Create file \"%1\" for write failure! Make sure you have "
                                      "right to write the file.")
                           .arg(outputPage));
        return false;
    }
    // A fresh rewriter for each page, so m_inFrame starts false.
    PageRewriter(settings).copy(in, out.device());
    if (!out.commit()) {
        report.Message(
            QStringLiteral("Write file '%1' failure! \n%2").arg(outputPage, out.errorString()));
        return false;
    }
    // The result is still a success; the message only records that a link was replaced.
    if (out.replacedLink())
        report.ReplacedLink(outputPage);
    return true;
}

} // namespace vexora::build
