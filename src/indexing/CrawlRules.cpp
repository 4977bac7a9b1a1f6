#include "indexing/CrawlRules.h"

#include "indexing/PageText.h"
#include "indexing/Sitemap.h"

#include <QDataStream>
#include <QFile>
#include <QMutexLocker>

#include <algorithm>

namespace vexora {

namespace {

// Robots lines are lower-cased before they are compared with the token.
constexpr char kCrawlerToken[] = "tolmarisbot";

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Only ASCII letters: every word compared here is ASCII, and addresses keep
// their other bytes as they are.
char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Into a buffer that keeps its room for the next text.
void asciiLowerInto(QByteArrayView text, QByteArray &out)
{
    out.resize(text.size());
    std::transform(text.begin(), text.end(), out.begin(), lowerAscii);
}

QByteArray asciiLower(QByteArrayView text)
{
    QByteArray out;
    asciiLowerInto(text, out);
    return out;
}

// Whether text holds word, which is in lower case, in any case.
bool containsAsciiLower(QByteArrayView text, QByteArrayView word)
{
    return std::search(text.begin(), text.end(), word.begin(), word.end(),
                       [](char a, char b) { return lowerAscii(a) == b; })
        != text.end();
}

qsizetype hostStart(QByteArrayView url)
{
    const qsizetype pos = url.indexOf("://");
    return pos < 0 ? 0 : pos + 3;
}

// Leading slashes first, then leading backslashes.
QByteArray stripLeadingSeparators(QByteArrayView link)
{
    while (link.startsWith('/'))
        link = link.sliced(1);
    while (link.startsWith('\\'))
        link = link.sliced(1);
    return link.toByteArray();
}

// Calls visit for every tag text: the inside of "<...>" and of "(...)" outside
// angle brackets, trimmed. Parentheses catch the addresses that scripts pass to
// functions. A "(" group stays open across ">" and only ")" closes it. Stops
// when visit returns false.
template <typename Visit> void forEachTagText(QByteArrayView text, Visit visit)
{
    // One buffer for all tags: it keeps its room from tag to tag.
    QByteArray piece;
    bool inAngle = false;
    bool inParen = false;
    const auto special = [](char c) { return c == '<' || c == '>' || c == '(' || c == ')'; };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!special(c)) {
            // Only the four characters above change anything: the run up to
            // the next one is taken (or skipped) whole.
            qsizetype end = i + 1;
            while (end < text.size() && !special(text[end]))
                ++end;
            if (inAngle || inParen)
                piece.append(text.sliced(i, end - i));
            i = end - 1;
            continue;
        }
        if (c == '<') {
            inAngle = true;
            continue;
        }
        if (c == '(' && !inAngle) {
            inParen = true;
            continue;
        }
        if (!inAngle && !inParen)
            continue;
        const bool endsAngle = c == '>' && inAngle;
        const bool endsParen = c == ')' && !inAngle && inParen;
        if (!endsAngle && !endsParen) {
            piece += c;
            continue;
        }
        const QByteArrayView tag = QByteArrayView(piece).trimmed();
        inAngle = false;
        if (endsParen)
            inParen = false;
        if (!tag.isEmpty() && !visit(tag))
            return;
        piece.resize(0);
    }
}

// Kinds 0 and 1 always give their links; the others only when the option for
// that kind of page, or for all sites, says so.
bool followsLinksOf(int kind, const CrawlRuleSettings &s)
{
    if (kind == 0 || kind == 1 || s.FollowLinksofAllSites != 0)
        return true;
    switch (kind) {
    case 2:
    case 3:
        return s.FollowLinksofSubDomainPage == 1;
    case 4:
    case 5:
        return s.FollowLinksofRedirectPage == 1;
    case 6:
    case 7:
        return s.FollowLinksofAffiliateLinkPage == 1;
    default:
        return false;
    }
}

bool isIpv4Host(QByteArrayView host)
{
    for (const char c : host) {
        if (c != '.' && (c < '0' || c > '9'))
            return false;
    }
    return !host.isEmpty();
}

// What the tail of a link (the part after its first dot) must begin with for the
// link to belong to a subdomain of the site: "www.site.test/docs/" gives
// "site.test/docs/". A host of two labels is its own parent domain
// ("example.com/"), since "com/" would make every such site a subdomain. Hosts
// without a dot and IP addresses have no subdomains: the result is empty.
QByteArray subdomainTail(QByteArrayView siteBase)
{
    const qsizetype start = hostStart(siteBase);
    qsizetype end = start;
    while (end < siteBase.size() && !isSeparator(siteBase[end]) && siteBase[end] != ':'
        && siteBase[end] != '?' && siteBase[end] != '#')
        ++end;
    const QByteArrayView host = siteBase.sliced(start, end - start);
    const qsizetype dots = host.count('.');
    if (dots == 0 || isIpv4Host(host))
        return {};
    if (dots == 1)
        return siteBase.sliced(start).toByteArray();
    return siteBase.sliced(siteBase.indexOf('.') + 1).toByteArray();
}

// The form of an absolute link that its type is read from: "scheme://host" and
// "scheme://host?query" get a "/" after the host, since the text after the last
// dot of a host is a domain, not an extension.
QByteArray classifiedForm(const QByteArray &link)
{
    const qsizetype start = hostStart(link);
    qsizetype end = start;
    while (end < link.size() && !isSeparator(link[end]) && link[end] != '?')
        ++end;
    if (end < link.size() && isSeparator(link[end]))
        return link;
    QByteArray form = link;
    return form.insert(end, '/');
}

// GetAttributeValue for a tag and a name already in lower case as well.
bool attributeValue(QByteArrayView tag, QByteArrayView lowerTag, QByteArrayView lowerName,
                    const CrawlRuleSettings &settings, QByteArray *value)
{
    value->clear();
    if (lowerName.isEmpty())
        return false;
    const qsizetype at = lowerTag.indexOf(lowerName);
    if (at < 0)
        return false;

    qsizetype pos = at + lowerName.size();
    while (pos < tag.size() && (tag[pos] == '=' || isBlank(tag[pos])))
        ++pos;
    qsizetype end = pos;
    if (pos < tag.size() && (tag[pos] == '"' || tag[pos] == '\'')) {
        const char quote = tag[pos++];
        while (pos < tag.size() && isBlank(tag[pos]))
            ++pos;
        end = tag.indexOf(quote, pos);
        if (end < 0)
            end = tag.size();
    } else {
        while (end < tag.size() && !isBlank(tag[end]) && tag[end] != '>')
            ++end;
    }

    QByteArrayView found = tag.sliced(pos, end - pos);
    if (settings.IgnoreLinksParameters == 1) {
        const qsizetype query = found.indexOf('?');
        if (query >= 0)
            found = found.first(query);
    }
    if (found.isEmpty() || found == "/")
        return false;
    *value = found.toByteArray();
    return true;
}

} // namespace

bool GetAttributeValue(
    QByteArrayView tag, QByteArrayView name, const CrawlRuleSettings &settings, QByteArray *value)
{
    return attributeValue(tag, asciiLower(tag), asciiLower(name), settings, value);
}

bool ParseLinks(QByteArrayView text, QByteArrayView attribute, const CrawlRuleSettings &settings,
    QByteArrayList *out)
{
    const qsizetype before = out->size();
    bool forbidden = false;
    const QByteArray lowerAttribute = asciiLower(attribute);
    QByteArray lower;
    forEachTagText(text, [&](QByteArrayView tag) {
        asciiLowerInto(tag, lower);
        if (settings.RespectRobotsMeta == 1 && lower.startsWith("meta") && lower.contains("robots")
            && (lower.contains("nofollow") || lower.contains("none"))) {
            forbidden = true;
            return false;
        }
        QByteArray value;
        if (attributeValue(tag, lower, lowerAttribute, settings, &value) && !containsAsciiLower(value, "mailto:")) {
            out->append(value);
            return true;
        }
        // Drop-down menus that jump to another site: <option value="http://...">.
        if (lower.startsWith("option") && attributeValue(tag, lower, "value", settings, &value)
            && containsAsciiLower(value, "http")) {
            out->append(value);
            return true;
        }
        if (lower.startsWith("frame") && attributeValue(tag, lower, "src", settings, &value))
            out->append(value);
        return true;
    });
    if (forbidden) {
        // The page forbids following any of its links, also those before the tag.
        out->resize(before);
        return false;
    }
    return out->size() > before;
}

std::vector<URLNODE> ExtractPageLinks(const QByteArray &content, const QByteArray &pageUrl,
    const QByteArray &redirectTarget, int linkKind, const QByteArray &siteUrl,
    const CrawlRuleSettings &settings, const PageText &classifier)
{
    return FollowPageLinks(ReadPageLinks(content, settings), pageUrl, redirectTarget, linkKind, siteUrl, settings,
                           classifier);
}

QByteArrayList ReadPageLinks(const QByteArray &content, const CrawlRuleSettings &settings)
{
    QByteArray text = content;
    RemoveMarkedBlocks(text, "<nofollow>", "</nofollow>");
    QByteArrayList found;
    if (!ParseLinks(text, "href", settings, &found))
        return {};
    return found;
}

QByteArray PackFoundLinks(const QByteArrayList &found)
{
    if (found.isEmpty())
        return {};
    QByteArray plain;
    QDataStream out(&plain, QIODevice::WriteOnly);
    out << found;
    // Addresses compress well even at the quickest level.
    return qCompress(plain, 1);
}

QByteArrayList UnpackFoundLinks(const QByteArray &packed)
{
    if (packed.isEmpty())
        return {};
    const QByteArray plain = qUncompress(packed);
    QDataStream in(plain);
    QByteArrayList found;
    in >> found;
    if (in.status() != QDataStream::Ok)
        return {};
    return found;
}

std::vector<URLNODE> FollowPageLinks(const QByteArrayList &found, const QByteArray &pageUrl,
    const QByteArray &redirectTarget, int linkKind, const QByteArray &siteUrl,
    const CrawlRuleSettings &settings, const PageText &classifier)
{
    const int kind = (linkKind < 0 || linkKind > 9) ? 9 : linkKind;
    if (!followsLinksOf(kind, settings))
        return {};
    return ResolvePageLinks(found, pageUrl, redirectTarget, kind, siteUrl, settings, classifier);
}

std::vector<URLNODE> ResolvePageLinks(const QByteArrayList &found, const QByteArray &pageUrl,
    const QByteArray &redirectTarget, int linkKind, const QByteArray &siteUrl,
    const CrawlRuleSettings &settings, const PageText &classifier)
{
    std::vector<URLNODE> links;
    const int kind = (linkKind < 0 || linkKind > 9) ? 9 : linkKind;
    const QByteArray &pageAddress = redirectTarget.isEmpty() ? pageUrl : redirectTarget;
    const std::optional<QByteArray> pageBase = UrlBaseFolder(pageAddress);
    const std::optional<QByteArray> siteBase = UrlBaseFolder(siteUrl);
    // Without a site there is nothing a link could belong to.
    if (!pageBase || !siteBase)
        return links;

    const QByteArray siteTail = subdomainTail(*siteBase);
    const qsizetype schemeEnd = siteUrl.indexOf("://");
    const QByteArray scheme = schemeEnd > 0 ? siteUrl.first(schemeEnd) : QByteArray("http");
    const bool fromSitePage = kind == 0 || kind == 1;
    const int childKind = kind % 2 == 0 ? kind + 1 : kind;
    const bool indexNoSubdomain = settings.FollowLinksofAllSites == 0
        && settings.FollowLinksofSubDomainPage == 0 && settings.IndexSubDomainPage == 0;
    const bool indexNoOtherSite = settings.FollowLinksofAllSites == 0
        && settings.FollowLinksofAffiliateLinkPage == 0 && settings.IndexAffiliateLinkPage == 0;

    for (QByteArray link : std::as_const(found)) {
        int child = childKind;
        const qsizetype fragment = link.indexOf('#');
        if (fragment >= 0)
            link.truncate(fragment);
        if (link.isEmpty())
            continue;
        // "//host/path" keeps the scheme of the site; "?query" is the page itself
        // with another query.
        if (link.startsWith("//"))
            link = scheme + ':' + link;
        else if (link.startsWith('?'))
            link = CutQueryAndFragment(pageAddress) + link;

        const bool absolute = link.contains("://");
        if (classifier.ClassifyUrl(absolute ? classifiedForm(link) : link).type == NotIndexed)
            continue;

        if (!absolute) {
            if (link.startsWith("../") || link.startsWith("..\\")) {
                link = ResolveDotSegments(*pageBase + stripLeadingSeparators(link));
                if (!link.startsWith(*siteBase))
                    continue;
            } else if (link.startsWith('/')) {
                std::optional<QByteArray> root = UrlSiteRoot(siteUrl);
                if (!root || root->isEmpty())
                    continue;
                if (!isSeparator(root->back()))
                    root->append('/');
                const QByteArray path = stripLeadingSeparators(link);
                if (path.isEmpty())
                    continue;
                link = *root + path;
                if (!link.startsWith(*siteBase))
                    continue;
            } else {
                while (link.startsWith("./"))
                    link.remove(0, 2);
                const QByteArray path = stripLeadingSeparators(link);
                if (path.isEmpty())
                    continue;
                link = *pageBase + path;
            }
        } else if (!link.startsWith(*siteBase)) {
            const qsizetype dot = link.indexOf('.');
            const QByteArrayView linkTail
                = dot < 0 ? QByteArrayView(link) : QByteArrayView(link).sliced(dot + 1);
            if (!siteTail.isEmpty() && linkTail.startsWith(siteTail)) {
                if (indexNoSubdomain)
                    continue;
                if (fromSitePage)
                    child = 2;
            } else if (fromSitePage) {
                if (indexNoOtherSite)
                    continue;
                child = 6;
            } else {
                if (settings.FollowLinksofAllSites == 0)
                    continue;
                child = 9;
            }
        }
        links.push_back(URLNODE { link, 0, child });
    }
    return links;
}

UrlListIndex::UrlListIndex(QByteArrayList defaultWebpages)
    : m_defaultWebpages(std::move(defaultWebpages))
{ }

QByteArray UrlListIndex::normalise(QByteArrayView url, const QByteArrayList &defaultWebpages)
{
    QByteArray form = asciiLower(url);
    for (const QByteArray &page : defaultWebpages) {
        if (!page.isEmpty() && form.endsWith(page)) {
            form.chop(page.size());
            break;
        }
    }
    if (!form.isEmpty() && isSeparator(form.back()))
        form.chop(1);
    return form;
}

void UrlListIndex::add(QByteArrayView url)
{
    ++m_counts[normalise(url, m_defaultWebpages)];
}

void UrlListIndex::remove(QByteArrayView url)
{
    const auto it = m_counts.find(normalise(url, m_defaultWebpages));
    if (it != m_counts.end() && --it.value() <= 0)
        m_counts.erase(it);
}

bool UrlListIndex::contains(QByteArrayView url) const
{
    return m_counts.contains(normalise(url, m_defaultWebpages));
}

bool IsUrlListed(
    QByteArrayView url, const std::vector<URLNODE> &list, const QByteArrayList &defaultWebpages)
{
    const QByteArray wanted = UrlListIndex::normalise(url, defaultWebpages);
    for (const URLNODE &entry : list) {
        if (UrlListIndex::normalise(entry.url, defaultWebpages) == wanted)
            return true;
    }
    return false;
}

RobotsDisallowList &RobotsDisallowList::instance()
{
    static RobotsDisallowList list;
    return list;
}

QByteArrayList RobotsDisallowList::entries() const
{
    const QMutexLocker lock(&m_mutex);
    return m_entries;
}

bool RobotsDisallowList::add(const QByteArray &url)
{
    const QMutexLocker lock(&m_mutex);
    if (m_listed.contains(url))
        return false;
    m_listed.insert(url);
    m_entries.append(url);
    m_patterns.append(WildcardPattern(url, WildcardSyntax::Plain));
    return true;
}

bool RobotsDisallowList::matches(QByteArrayView url) const
{
    const QMutexLocker lock(&m_mutex);
    return IsUrlOnList(url, m_patterns);
}

void RobotsDisallowList::clearForTests()
{
    const QMutexLocker lock(&m_mutex);
    m_entries.clear();
    m_listed.clear();
    m_patterns.clear();
}

bool ReadRobotsTxt(const QByteArray &siteUrl, const CrawlRuleSettings &settings,
    const std::function<int(const QByteArray &, const QString &)> &download, QByteArrayList *sitemaps)
{
    const bool rules = settings.RespectRobotsTxt == 1;
    if ((!rules && !sitemaps) || !download)
        return false;
    const std::optional<QByteArray> root = UrlSiteRoot(siteUrl);
    if (!root)
        return false;
    const QString path = settings.TempDir + QStringLiteral("robots.txt");
    // A file left from another site must never stand in for this one.
    QFile::remove(path);
    if (download(*root + "robots.txt", path) != 0)
        return false;
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;

    RobotsDisallowList &disallowed = RobotsDisallowList::instance();
    bool inRecord = false;
    bool afterAgentLine = false;
    bool firstLine = true;
    while (!file.atEnd()) {
        QByteArray chunk = file.readLine();
        if (firstLine && chunk.startsWith("\xEF\xBB\xBF"))
            chunk.remove(0, 3);
        firstLine = false;
        // Lines may also end in a lone carriage return.
        for (QByteArray raw : chunk.split('\r')) {
            const qsizetype comment = raw.indexOf('#');
            if (comment >= 0)
                raw.truncate(comment);
            while (raw.endsWith('\n'))
                raw.chop(1);
            const QByteArray line = asciiLower(raw);
            // Sitemap lines stand outside the records and keep their letter case.
            if (line.startsWith("sitemap:")) {
                afterAgentLine = false;
                const QByteArray address = raw.sliced(8).trimmed();
                if (sitemaps && !address.isEmpty() && sitemaps->size() < kMaxSitemapFiles
                    && !sitemaps->contains(address))
                    sitemaps->append(address);
                continue;
            }
            if (line.startsWith("user-agent:")) {
                const QByteArray agent = line.sliced(11).trimmed();
                const bool ours = agent == "*" || agent == kCrawlerToken;
                // Agent lines in a row share the rules that follow them.
                inRecord = afterAgentLine ? (inRecord || ours) : ours;
                afterAgentLine = true;
                continue;
            }
            if (line.trimmed().isEmpty())
                continue; // blank lines do not end a record
            afterAgentLine = false;
            if (!rules || !inRecord || !line.startsWith("disallow:"))
                continue;
            QByteArray rule = line.sliced(9).trimmed();
            if (rule.isEmpty())
                continue;
            if (!rule.contains("://")) {
                if (rule.startsWith('/'))
                    rule.remove(0, 1);
                rule.prepend(asciiLower(*root));
            }
            disallowed.add(rule);
        }
    }
    return true;
}

} // namespace vexora
