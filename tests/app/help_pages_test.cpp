/*
 * Checks a folder of help pages held in memory as a map from file name to bytes. A first pass over
 * the .html files checks each page's encoding, charset, title, single h1, scripts and duplicate
 * ids, and collects its ids and links into a Page. A second pass sorts each link into one of three
 * cases: an allowed outside address, a file of the flat folder, or a problem. It also records
 * which pages lead to which. A breadth-first walk from index.html over those links then finds
 * pages the contents never reach. One test applies single-file faults to a small sound folder, and
 * the other runs the checks on the shipped folder.
 */
#include "app/GlobalSettings.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace vexora;

namespace {

// The help pages open in the user's browser from the installed files, often without
// a network: a broken link, a missing anchor or an outside resource is what the
// user meets. The checks run on the files of a folder held in memory, so that the
// same code is shown to catch each fault on small made-up folders.

using HelpFolder = std::map<QString, QByteArray>; // file name -> contents

const QRegularExpression &commentPattern()
{
    // Built once and reused. The lazy `.*?` stops at the first `-->`, so in "<!-- a --> <h1> <!--
    // b -->" the <h1> survives. DotMatchesEverything lets a comment span several lines.
    static const QRegularExpression re(
        QStringLiteral("<!--.*?-->"), QRegularExpression::DotMatchesEverythingOption);
    return re;
}

QStringList captures(const QString &text, const QString &pattern, int group)
{
    // Compiled on every call. Case-insensitive, so <H1> and <Title> count like their lower-case
    // forms.
    const QRegularExpression re(pattern,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QStringList found;
    // Collects the given capture group of every non-overlapping match, in text order. The result
    // is an empty list when nothing matches, which the callers test with isEmpty() or size().
    for (auto it = re.globalMatch(text); it.hasNext();)
        found << it.next().captured(group);
    return found;
}

// What the second pass needs from each page once its text has been read.
struct Page
{
    QStringList ids;
    QStringList links; // href and src values
};

bool isOutside(const QString &link)
{
    // A scheme is a letter followed by letters, digits, "+", "." or "-", then a colon, so "https:"
    // and "mailto:" count. "a.html#x" does not, because "#" ends the run before any colon.
    static const QRegularExpression scheme(
        QStringLiteral("^[a-z][a-z0-9+.-]*:"), QRegularExpression::CaseInsensitiveOption);
    // A link starting with "//" names a host without a scheme, so it leaves the folder as surely
    // as a full address.
    return link.startsWith(QLatin1String("//")) || scheme.match(link).hasMatch();
}

// Every problem of the folder, one line each ("page: what"); empty when it is sound.
QStringList helpProblems(const HelpFolder &folder, const QString &ownSite)
{
    QStringList problems;
    std::map<QString, Page> pages;
    for (const auto &[name, bytes] : folder) {
        // Other files, such as help.css, are not checked themselves. They only count as link
        // targets through the folder lookup below.
        if (!name.endsWith(QLatin1String(".html")))
            continue;
        QStringDecoder utf8(QStringDecoder::Utf8);
        // Decoding carries on past bad bytes, so the remaining checks still run on a page that is
        // not UTF-8.
        QString text = utf8(bytes);
        if (utf8.hasError())
            problems << name + QStringLiteral(": not UTF-8");
        // Runs before comments are removed. The value must be written in double quotes right after
        // `<meta` and whitespace.
        if (!text.contains(QRegularExpression(QStringLiteral("<meta\\s+charset=\"utf-8\""),
                QRegularExpression::CaseInsensitiveOption)))
            problems << name + QStringLiteral(": no <meta charset=\"utf-8\">");
        // From here on, anything inside a comment is invisible. An <h1>, script, id or link there
        // neither counts nor is checked.
        text.remove(commentPattern());
        // `[^<]*\S` needs at least one non-space character. page("", ...) gives "<title></title>",
        // which does not match and is reported.
        if (captures(text, QStringLiteral("<title>\\s*([^<]*\\S)\\s*</title>"), 1).isEmpty())
            problems << name + QStringLiteral(": no <title>");
        // `[\s>]` counts "<h1>" and "<h1 id=...>" but not a longer tag name that starts with h1.
        // Two headings give "2 <h1> headings", and none give "0 <h1> headings".
        const qsizetype headings = captures(text, QStringLiteral("(<h1[\\s>])"), 1).size();
        if (headings != 1)
            problems << name + QStringLiteral(": %1 <h1> headings").arg(headings);
        if (!captures(text, QStringLiteral("(<script[\\s>])"), 1).isEmpty())
            problems << name + QStringLiteral(": holds a script");
        Page page;
        // Only double-quoted ids after whitespace are taken, so `data-id="x"` is not an id here,
        // since "-" precedes it.
        page.ids = captures(text, QStringLiteral("\\sid\\s*=\\s*\"([^\"]*)\""), 1);
        // A set drops repeats. The ids ["part", "part"] give a set of size 1 against a list of
        // size 2.
        if (QSet<QString>(page.ids.begin(), page.ids.end()).size() != page.ids.size())
            problems << name + QStringLiteral(": an id is used twice");
        // Group 1 is the opening quote, and `\1` demands the same quote to close, so either
        // quoting style works. Group 2 is the value itself.
        page.links = captures(text, QStringLiteral("\\s(?:href|src)\\s*=\\s*([\"'])(.*?)\\1"), 2);
        pages[name] = page;
    }

    // Links and anchors, and the pages each page leads to.
    std::map<QString, QStringList> leadsTo;
    // Map order is by file name, so the problem lines always come out in the same order.
    for (const auto &[name, page] : pages) {
        for (const QString &link : page.links) {
            if (isOutside(link)) {
                // This is a plain prefix test. A look-alike host that only shares the text up to
                // some character fails it, which the look-alike case below relies on.
                if (!link.startsWith(ownSite))
                    problems << name + QStringLiteral(": links outside: ") + link;
                continue;
            }
            // Splits at the first "#". For "a.html#part", file is "a.html" and anchor is "part".
            // For "#part", the file part is empty and the target is the page itself.
            const qsizetype hash = link.indexOf(QLatin1Char('#'));
            const QString file = hash < 0 ? link : link.left(hash);
            const QString anchor = hash < 0 ? QString() : link.mid(hash + 1);
            // cleanPath turns "sub/../a.html" into "a.html" but leaves "../README.md" as it is.
            const QString target = file.isEmpty() ? name : QDir::cleanPath(file);
            // The help folder is flat, so any slash left after cleaning means a subfolder or a way
            // out of it.
            if (target.contains(QLatin1Char('/'))) {
                problems << name + QStringLiteral(": links out of the help folder: ") + link;
                continue;
            }
            // Looks in the whole folder, not just the pages, so a link to help.css is found.
            if (folder.find(target) == folder.end()) {
                problems << name + QStringLiteral(": missing file ") + target;
                continue;
            }
            // An anchor on a non-page target, such as "help.css#x", can never be found and is
            // reported as a missing id.
            const auto linked = pages.find(target);
            if (!anchor.isEmpty()
                && (linked == pages.end() || !linked->second.ids.contains(anchor)))
                problems << name + QStringLiteral(": %1 has no id \"%2\"").arg(target, anchor);
            // Only links to pages become edges of the walk. A page linked twice appears twice,
            // which the reached set below absorbs.
            if (linked != pages.end())
                leadsTo[name] << target;
        }
    }

    // Every page is reached from the contents.
    if (pages.find(QStringLiteral("index.html")) == pages.end()) {
        // Without the contents page there is no start for the walk, so the reachability check is
        // skipped.
        problems << QStringLiteral("index.html: missing");
        return problems;
    }
    QSet<QString> reached { QStringLiteral("index.html") };
    QStringList queue { QStringLiteral("index.html") };
    while (!queue.isEmpty()) {
        // operator[] yields an empty list for a page that links nowhere. Pages are enqueued only
        // when first reached, so the walk ends even with cycles such as index.html and a.html
        // linking each other.
        for (const QString &next : leadsTo[queue.takeFirst()]) {
            if (!reached.contains(next)) {
                reached.insert(next);
                queue << next;
            }
        }
    }
    // Only .html pages must be reachable. Style sheets and other files are never reported here.
    for (const auto &[name, page] : pages) {
        if (!reached.contains(name))
            problems << name + QStringLiteral(": not reachable from index.html");
    }
    return problems;
}

QByteArray page(const QByteArray &title, const QByteArray &body)
{
    // Each made-up page links help.css, so the "missing style sheet" case only has to rename that
    // link. The body is inserted as given.
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + title
        + "</title>\n<link rel=\"stylesheet\" href=\"help.css\">\n</head>\n<body>\n" + body
        + "\n</body>\n</html>\n";
}

// A small sound folder: the contents and one page, linked both ways.
HelpFolder soundFolder()
{
    // index.html links both a.html and a.html#part, and a.html has id "part" and links back. Every
    // check passes, and each case changes one file from here.
    return {
        { QStringLiteral("help.css"), "body { margin: 0; }\n" },
        { QStringLiteral("index.html"),
            page("Contents",
                "<h1>Contents</h1>\n<a href=\"a.html\">A</a> <a href=\"a.html#part\">part</a>") },
        { QStringLiteral("a.html"),
            page("A",
                "<h1>A</h1>\n<h2 id=\"part\">Part</h2>\n<a href=\"index.html\">Contents</a> "
                "<a href=\"#part\">up</a>") },
    };
}

struct FolderCase
{
    const char *name;
    QString file; // the file the case replaces or adds
    QByteArray bytes; // its new contents
    // Compared as a prefix of a reported line, so a case may give only the start of the message.
    QString expected; // a problem that must be reported; empty: none at all
};

// Latin-1 conversion of kDefaultMakerWebsite. It serves both as the allowed prefix and as the base
// of the two own-site cases.
const QString kOwnSite = QString::fromLatin1(kDefaultMakerWebsite);

TEST(HelpPagesTest, ChecksReportEachFaultOfAFolder)
{
    const QString a = QStringLiteral("a.html");
    const QString index = QStringLiteral("index.html");
    // Cases that replace a.html keep `id="part"` and a link to index.html. Otherwise the unchanged
    // index.html link to a.html#part would break, or a.html would lose its way back.
    const std::vector<FolderCase> cases = {
        { "sound folder", a, soundFolder().at(a), {} },
        { "own web site allowed", a,
            page("A",
                "<h1>A</h1><h2 id=\"part\"></h2><a href=\"index.html\">c</a> <a href=\""
                    + kOwnSite.toUtf8() + "download/\">site</a>"),
            {} },
        { "no title", a, page("", "<h1>A</h1><h2 id=\"part\"></h2><a href=\"index.html\">c</a>"),
            QStringLiteral("a.html: no <title>") },
        { "two headings", a,
            page("A", "<h1>A</h1><h1 id=\"part\">B</h1><a href=\"index.html\">c</a>"),
            QStringLiteral("a.html: 2 <h1> headings") },
        { "no heading", a, page("A", "<h2 id=\"part\">A</h2><a href=\"index.html\">c</a>"),
            QStringLiteral("a.html: 0 <h1> headings") },
        { "heading only in a comment", a,
            page("A", "<!-- <h1>A</h1> --><h2 id=\"part\"></h2><a href=\"index.html\">c</a>"),
            QStringLiteral("a.html: 0 <h1> headings") },
        { "missing page", index,
            page("Contents", "<h1>C</h1><a href=\"a.html#part\">a</a> <a href=\"b.html\">b</a>"),
            QStringLiteral("index.html: missing file b.html") },
        { "missing style sheet", a,
            soundFolder().at(a).replace("href=\"help.css\"", "href=\"style.css\""),
            QStringLiteral("a.html: missing file style.css") },
        { "missing anchor", index, page("Contents", "<h1>C</h1><a href=\"a.html#nowhere\">a</a>"),
            QStringLiteral("index.html: a.html has no id \"nowhere\"") },
        { "missing anchor on the same page", a,
            page("A",
                "<h1>A</h1><h2 id=\"part\"></h2><a href=\"index.html\">c</a><a "
                "href=\"#top\">t</a>"),
            QStringLiteral("a.html: a.html has no id \"top\"") },
        { "outside address", a,
            page("A",
                "<h1>A</h1><h2 id=\"part\"></h2><a href=\"index.html\">c</a>"
                "<img src=\"https://cdn.example.net/logo.png\" alt=\"\">"),
            QStringLiteral("a.html: links outside: https://cdn.example.net/logo.png") },
        { "look-alike of the own site", a,
            page("A",
                "<h1>A</h1><h2 id=\"part\"></h2><a href=\"index.html\">c</a><a href=\""
                    + kOwnSite.chopped(1).toUtf8() + ".evil.test/\">x</a>"),
            QStringLiteral("a.html: links outside: ") },
        { "mail address", a,
            page("A",
                "<h1>A</h1><h2 id=\"part\"></h2><a href=\"index.html\">c</a><a "
                "href=\"mailto:x@y.test\">m</a>"),
            QStringLiteral("a.html: links outside: mailto:x@y.test") },
        { "out of the folder", a,
            page("A",
                "<h1>A</h1><h2 id=\"part\"></h2><a href=\"index.html\">c</a><a "
                "href=\"../README.md\">r</a>"),
            QStringLiteral("a.html: links out of the help folder: ../README.md") },
        { "script", a,
            page("A",
                "<h1>A</h1><h2 id=\"part\"></h2><a href=\"index.html\">c</a><script>go()</script>"),
            QStringLiteral("a.html: holds a script") },
        { "unreachable page", QStringLiteral("orphan.html"),
            page("Orphan", "<h1>Orphan</h1><a href=\"index.html\">c</a>"),
            QStringLiteral("orphan.html: not reachable from index.html") },
        { "not UTF-8", a,
            page("Caf\xe9", "<h1>A</h1><h2 id=\"part\"></h2><a href=\"index.html\">c</a>"),
            QStringLiteral("a.html: not UTF-8") },
        { "id used twice", a,
            page("A", "<h1 id=\"part\">A</h1><h2 id=\"part\"></h2><a href=\"index.html\">c</a>"),
            QStringLiteral("a.html: an id is used twice") },
    };
    for (const FolderCase &c : cases) {
        // A fresh sound folder for each case keeps the faults of one case out of the next.
        HelpFolder folder = soundFolder();
        folder[c.file] = c.bytes;
        const QStringList problems = helpProblems(folder, kOwnSite);
        // An empty expectation is strict: the changed folder must give no problem at all.
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(problems.isEmpty()) << c.name << ": " << problems.join(u'\n').toStdString();
            continue;
        }
        bool reported = false;
        // Any line that starts with the expected text is enough. Other problems the change may
        // cause are allowed.
        for (const QString &problem : problems)
            reported = reported || problem.startsWith(c.expected);
        EXPECT_TRUE(reported) << c.name << ": expected \"" << c.expected.toStdString()
                              << "\", got:\n"
                              << problems.join(u'\n').toStdString();
    }

    // A page linked only from an unreachable page is unreachable too.
    HelpFolder chain = soundFolder();
    // deep.html links back to index.html, but the walk follows links only out of reached pages.
    // Nothing reached links orphan.html or deep.html, so both stay unreached.
    chain[QStringLiteral("orphan.html")] = page("O", "<h1>O</h1><a href=\"deep.html\">d</a>");
    chain[QStringLiteral("deep.html")] = page("D", "<h1>D</h1><a href=\"index.html\">c</a>");
    const QStringList problems = helpProblems(chain, kOwnSite);
    EXPECT_TRUE(problems.contains(QStringLiteral("deep.html: not reachable from index.html")))
        << problems.join(u'\n').toStdString();
}

TEST(HelpPagesTest, ShippedHelpPagesAreSound)
{
    const QDir dir(QStringLiteral(VEXORA_TEST_SOURCE_DIR "/resources/help"));
    HelpFolder folder;
    // Only plain files are read. A subfolder would not enter the map, in keeping with the
    // flat-folder rule.
    for (const QString &name : dir.entryList(QDir::Files)) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        folder[name] = file.readAll();
    }
    // Fails with the folder path when nothing was read, instead of a single "index.html: missing"
    // line.
    ASSERT_TRUE(folder.count(QStringLiteral("index.html")))
        << "no help pages in " << dir.path().toStdString();
    const QStringList problems = helpProblems(folder, kOwnSite);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

} // namespace
