#include "indexing/CrawlRules.h"

#include "indexing/PageText.h"
#include "indexing/Sitemap.h"

#include <QDataStream>
#include <QFile>

#include <algorithm>
#include <cstring>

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
    const std::optional<SiteAddress> page
        = ParseSiteAddress(redirectTarget.isEmpty() ? pageUrl : redirectTarget);
    const std::optional<SiteAddress> site = ParseSiteAddress(siteUrl);
    // Without a site there is nothing a link could belong to.
    if (!page || !site)
        return links;

    const QByteArray pageBase = page->origin() + page->folder();
    const QByteArray siteRoot = site->origin() + '/';
    const bool pageInSite = PlaceOf(*page, *site) == LinkPlace::SameSite;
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
            link = site->scheme + ':' + link;
        else if (link.startsWith('?'))
            link = page->origin() + page->path + link;

        const bool absolute = link.contains("://");
        if (classifier.ClassifyUrl(absolute ? classifiedForm(link) : link).type == NotIndexed)
            continue;

        // Every decision below is made on the parsed address, with its dot
        // segments resolved, and the address queued is that same form: what is
        // compared is what is fetched.
        bool mustStayInSite = false;
        if (!absolute) {
            if (link.startsWith("../") || link.startsWith("..\\")) {
                link = pageBase + stripLeadingSeparators(link);
                mustStayInSite = true;
            } else if (link.startsWith('/')) {
                const QByteArray path = stripLeadingSeparators(link);
                if (path.isEmpty())
                    continue;
                link = siteRoot + path;
                mustStayInSite = true;
            } else {
                while (link.startsWith("./"))
                    link.remove(0, 2);
                const QByteArray path = stripLeadingSeparators(link);
                if (path.isEmpty())
                    continue;
                link = pageBase + path;
                // A page of the site cannot climb out of it by dot segments.
                mustStayInSite = pageInSite;
            }
        }
        const std::optional<SiteAddress> address = ParseSiteAddress(link);
        if (!address)
            continue;
        const LinkPlace place = PlaceOf(*address, *site);
        if (!absolute) {
            if (mustStayInSite && place != LinkPlace::SameSite)
                continue;
        } else if (place == LinkPlace::Subdomain) {
            if (indexNoSubdomain)
                continue;
            if (fromSitePage)
                child = 2;
        } else if (place != LinkPlace::SameSite) {
            if (fromSitePage) {
                if (indexNoOtherSite)
                    continue;
                child = 6;
            } else {
                if (settings.FollowLinksofAllSites == 0)
                    continue;
                child = 9;
            }
        }
        links.push_back(URLNODE { address->text(), 0, child });
    }
    return links;
}

QByteArray SubdomainParent(const SiteAddress &site)
{
    if (site.numericHost())
        return {};
    const qsizetype dots = site.host.count('.');
    if (dots == 0)
        return {};
    // "com" would make every site of the domain a subdomain.
    if (dots == 1)
        return site.host;
    return site.host.sliced(site.host.indexOf('.') + 1);
}

LinkPlace PlaceOf(const SiteAddress &address, const SiteAddress &site)
{
    const bool inFolder = address.path.startsWith(site.folder());
    if (address.host == site.host) {
        if (!inFolder)
            return LinkPlace::SameHost;
        // The site's folder on another scheme or port is as near as a subdomain.
        return address.scheme == site.scheme && address.port == site.port ? LinkPlace::SameSite
                                                                         : LinkPlace::Subdomain;
    }
    const QByteArray parent = SubdomainParent(site);
    // A port written out must be the site's; the default ports of http and
    // https count as the same.
    const int port = address.defaultPort() ? 0 : address.port;
    const int sitePort = site.defaultPort() ? 0 : site.port;
    // One label in front of the parent domain: "shop.site.test" beside
    // "www.site.test", not "a.b.site.test".
    const bool oneLevel = IsSubdomainOf(address.host, parent)
        && address.host.indexOf('.') == address.host.size() - parent.size() - 1;
    if (inFolder && port == sitePort && oneLevel)
        return LinkPlace::Subdomain;
    return LinkPlace::OtherSite;
}

bool IsSiteFamilyHost(QByteArrayView host, const SiteAddress &site)
{
    if (host == site.host)
        return true;
    const QByteArray parent = SubdomainParent(site);
    return !parent.isEmpty() && (host == parent || IsSubdomainOf(host, parent));
}

bool SiteScope::mayRedirectTo(const SiteAddress &target) const
{
    if (robots && robots->disallows(target))
        return false;
    // "www." and back, http to https and the like stay with the site.
    if (IsSiteFamilyHost(target.host, site))
        return true;
    return rules.FollowLinksofAllSites != 0 || rules.FollowLinksofAffiliateLinkPage != 0
        || rules.IndexAffiliateLinkPage != 0;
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

namespace {

// Steps (bytes scanned) that the wildcard rules may take for one address.
constexpr qint64 kRobotsBudget = 1 << 20;
// Rules kept of one robots.txt; a file of kMostRobotsBytes holds fewer
// plain rules than this, and wildcard rules beyond the second bound are not
// worth their time.
constexpr qsizetype kMostRobotsRules = 100000;
constexpr qsizetype kMostWildcardRules = 1000;

enum class GlobResult { NoMatch, Match, OutOfSteps };

// A rule with "*" against the start of a path; a last "$" anchors its end.
// Leftmost matching of each piece between stars is enough: a later piece can
// only gain from an earlier end of the one before.
GlobResult globMatch(QByteArrayView text, QByteArrayView rule, qint64 &budget)
{
    const bool toEnd = rule.endsWith('$');
    if (toEnd)
        rule.chop(1);
    qsizetype star = rule.indexOf('*');
    const QByteArrayView first = rule.first(star < 0 ? rule.size() : star);
    if (!text.startsWith(first))
        return GlobResult::NoMatch;
    qsizetype pos = first.size();
    while (star >= 0) {
        const qsizetype next = rule.indexOf('*', star + 1);
        const QByteArrayView piece = rule.sliced(star + 1, (next < 0 ? rule.size() : next) - star - 1);
        budget -= 1 + (text.size() - pos);
        if (budget < 0)
            return GlobResult::OutOfSteps;
        if (next < 0 && toEnd)
            return text.size() - pos >= piece.size() && text.endsWith(piece) ? GlobResult::Match
                                                                              : GlobResult::NoMatch;
        if (!piece.isEmpty()) {
            const qsizetype found = text.indexOf(piece, pos);
            if (found < 0)
                return GlobResult::NoMatch;
            pos = found + piece.size();
        }
        star = next;
    }
    return !toEnd || pos == text.size() ? GlobResult::Match : GlobResult::NoMatch;
}

} // namespace

RobotsRules::RobotsRules(QByteArray origin)
    : m_origin(std::move(origin))
{ }

bool RobotsRules::addDisallow(QByteArrayView written)
{
    QByteArray rule = written.trimmed().toByteArray();
    if (rule.isEmpty() || m_entries.size() >= kMostRobotsRules)
        return false;
    if (rule.contains("://")) {
        // A full address is a rule only for this site; one site never rules
        // over another's pages.
        const std::optional<SiteAddress> address = ParseSiteAddress(rule);
        if (!address || address->origin() != m_origin)
            return false;
        rule = address->path + address->query;
    } else if (!rule.startsWith('/')) {
        rule.prepend('/');
    }
    rule = asciiLower(NormaliseEscapes(rule));
    if (m_listed.contains(rule))
        return false;
    if (rule.contains('*')) {
        if (qsizetype(m_wildcards.size()) >= kMostWildcardRules)
            return false;
        m_wildcards.push_back(rule);
    } else if (rule.endsWith('$')) {
        m_exact.insert(rule.first(rule.size() - 1));
    } else {
        // Kept sorted, and with no rule that a shorter one covers: then the
        // only rule that can be a prefix of a path is the last one not after it.
        const auto at = std::upper_bound(m_prefixes.begin(), m_prefixes.end(), rule);
        if (at != m_prefixes.begin() && rule.startsWith(*(at - 1))) {
            m_listed.insert(rule);
            m_entries.append(rule);
            return true;
        }
        auto covered = at;
        while (covered != m_prefixes.end() && covered->startsWith(rule))
            ++covered;
        m_prefixes.insert(m_prefixes.erase(at, covered), rule);
    }
    m_listed.insert(rule);
    m_entries.append(rule);
    return true;
}

bool RobotsRules::matchesPath(QByteArrayView path) const
{
    if (!m_exact.isEmpty() && m_exact.contains(path.toByteArray()))
        return true;
    // Compared as QByteArray compares, byte by byte without sign.
    const auto at = std::upper_bound(m_prefixes.begin(), m_prefixes.end(), path,
                                     [](QByteArrayView value, const QByteArray &rule) {
                                         const int order = std::memcmp(value.data(), rule.constData(),
                                                                       size_t(std::min(value.size(), rule.size())));
                                         return order < 0 || (order == 0 && value.size() < rule.size());
                                     });
    if (at != m_prefixes.begin() && path.startsWith(*(at - 1)))
        return true;
    qint64 budget = kRobotsBudget;
    for (const QByteArray &rule : m_wildcards) {
        switch (globMatch(path, rule, budget)) {
        case GlobResult::Match:
            return true;
        case GlobResult::NoMatch:
            break;
        case GlobResult::OutOfSteps:
            // Undecided within the steps an address may take: the address is
            // left alone, as the site may have meant to forbid it.
            m_tooComplex.store(true);
            return true;
        }
    }
    return false;
}

bool RobotsRules::disallows(const SiteAddress &address) const
{
    if (m_entries.isEmpty() || address.origin() != m_origin)
        return false;
    return matchesPath(asciiLower(address.path + address.query));
}

bool RobotsRules::disallows(QByteArrayView url) const
{
    const std::optional<SiteAddress> address = ParseSiteAddress(url);
    return address && disallows(*address);
}

QByteArrayList RobotsRules::entries() const
{
    QByteArrayList out;
    out.reserve(m_entries.size());
    for (const QByteArray &rule : m_entries)
        out.append(m_origin + rule);
    return out;
}

void ParseRobotsTxt(QByteArrayView whole, RobotsRules *rules, QByteArrayList *sitemaps)
{
    QByteArrayView text = whole.first(std::min<qsizetype>(whole.size(), kMostRobotsBytes));
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    bool inRecord = false;
    bool afterAgentLine = false;
    qsizetype pos = 0;
    QByteArray line;
    while (pos < text.size()) {
        // Lines end in LF, CR LF or a lone CR.
        qsizetype end = pos;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        QByteArrayView raw = text.sliced(pos, end - pos);
        pos = end + 1;
        const qsizetype comment = raw.indexOf('#');
        if (comment >= 0)
            raw = raw.first(comment);
        asciiLowerInto(raw, line);
        // Sitemap lines stand outside the records and keep their letter case.
        if (line.startsWith("sitemap:")) {
            afterAgentLine = false;
            const QByteArray address = raw.sliced(8).trimmed().toByteArray();
            if (sitemaps && !address.isEmpty() && sitemaps->size() < kMaxSitemapFiles && !sitemaps->contains(address))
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
        if (rules && inRecord && line.startsWith("disallow:"))
            rules->addDisallow(QByteArrayView(line).sliced(9));
    }
}

bool ReadRobotsTxt(const QByteArray &siteUrl, const CrawlRuleSettings &settings,
    const std::function<int(const QByteArray &, const QString &)> &download, RobotsRules *rules,
    QByteArrayList *sitemaps)
{
    const bool respect = settings.RespectRobotsTxt == 1 && rules;
    if ((!respect && !sitemaps) || !download)
        return false;
    const std::optional<SiteAddress> site = ParseSiteAddress(siteUrl);
    if (!site)
        return false;
    const QString path = settings.TempDir + QStringLiteral("robots.txt");
    // A file left from another site must never stand in for this one.
    QFile::remove(path);
    if (download(site->origin() + "/robots.txt", path) != 0)
        return false;
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.read(kMostRobotsBytes);
    file.close();
    QFile::remove(path);
    ParseRobotsTxt(text, respect ? rules : nullptr, sitemaps);
    return true;
}

} // namespace vexora
