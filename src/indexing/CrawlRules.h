#pragma once

#include "platform/AddressClass.h"
#include "util/SiteAddress.h"
#include "util/Wildcard.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace vexora {

class PageText;

// One entry of the crawl lists: the address, its UrlState and its LinkKind.
//
// LinkKind says how a page was reached and so whether its own links are followed:
// 0 start URL of a site, 1 page of the site, 2 subdomain page found on 0/1,
// 3 site or subdomain page found on 2/3, 4 page redirected out of its folder,
// 5 found on 4/5, 6 another site's page found on 0/1, 7 found on 6/7,
// 9 another site's page found further out (8 is treated like 9).
struct URLNODE
{
    QByteArray url;
    int state = 0;
    int linkKind = 0;
};

// The project options the crawl rules read; the caller fills them.
struct CrawlRuleSettings
{
    int RespectRobotsTxt = 1;
    int RespectRobotsMeta = 1;
    int IndexSubDomainPage = 1;
    int FollowLinksofSubDomainPage = 0;
    int IndexRedirectPage = 1;
    int FollowLinksofRedirectPage = 0;
    int IndexAffiliateLinkPage = 0;
    int FollowLinksofAffiliateLinkPage = 0;
    int FollowLinksofAllSites = 0;
    int IgnoreLinksParameters = 0;
    QByteArrayList DefaultWebpages; // already defaulted when the project lists none
    QString TempDir; // ends in "/"
};

// The value of an attribute in the text of one tag (without its angle brackets).
// The name is found anywhere in the tag, in any letter case. False when the value
// is empty or exactly "/"; with IgnoreLinksParameters the query is dropped.
bool GetAttributeValue(
    QByteArrayView tag, QByteArrayView name, const CrawlRuleSettings &settings, QByteArray *value);

// Appends the links of a page: the given attribute of every tag (except mailto:
// links), option values that name an http address, and frame sources. A robots
// meta tag that forbids following stops everything and leaves out as it was.
// True when at least one link was added.
bool ParseLinks(QByteArrayView text, QByteArrayView attribute, const CrawlRuleSettings &settings,
    QByteArrayList *out);

// The links of a fetched HTML page that the crawl may queue, resolved to full
// addresses and with their child LinkKind, in page order. siteUrl is the site
// being crawled; its base folder decides what counts as the same site.
std::vector<URLNODE> ExtractPageLinks(const QByteArray &content, const QByteArray &pageUrl,
    const QByteArray &redirectTarget, int linkKind, const QByteArray &siteUrl,
    const CrawlRuleSettings &settings, const PageText &classifier);

// The links written in a page as ExtractPageLinks reads them (links inside
// <nofollow> blocks left out), before they are resolved; none when a robots
// meta tag forbids following.
QByteArrayList ReadPageLinks(const QByteArray &content, const CrawlRuleSettings &settings);

// The links ReadPageLinks gave, packed small for the index, and back; a packed
// form that cannot be read gives none.
QByteArray PackFoundLinks(const QByteArrayList &found);
QByteArrayList UnpackFoundLinks(const QByteArray &packed);

// ExtractPageLinks for links read before: none when a page of linkKind gives
// no links, else ResolvePageLinks.
std::vector<URLNODE> FollowPageLinks(const QByteArrayList &found, const QByteArray &pageUrl,
    const QByteArray &redirectTarget, int linkKind, const QByteArray &siteUrl,
    const CrawlRuleSettings &settings, const PageText &classifier);

// The part of ExtractPageLinks after the links were read from the page: the
// addresses found, as written, resolved and checked against the site. Also
// used for addresses that a site lists elsewhere (its sitemaps).
std::vector<URLNODE> ResolvePageLinks(const QByteArrayList &found, const QByteArray &pageUrl,
    const QByteArray &redirectTarget, int linkKind, const QByteArray &siteUrl,
    const CrawlRuleSettings &settings, const PageText &classifier);

// Whether the url names the same page as an entry of the list: letter case, a
// default page name at the end and one trailing separator do not count.
bool IsUrlListed(
    QByteArrayView url, const std::vector<URLNODE> &list, const QByteArrayList &defaultWebpages);

// The answer of IsUrlListed in constant time, for lists the controller keeps in
// step with its URL lists. An address may be added more than once; it stays
// listed until it was removed as often.
class UrlListIndex
{
public:
    explicit UrlListIndex(QByteArrayList defaultWebpages = {});

    // The form two addresses share exactly when IsUrlListed takes them as one.
    static QByteArray normalise(QByteArrayView url, const QByteArrayList &defaultWebpages);

    void add(QByteArrayView url);
    void remove(QByteArrayView url);
    void clear() { m_counts.clear(); }
    bool contains(QByteArrayView url) const;
    qsizetype size() const { return m_counts.size(); }

private:
    QByteArrayList m_defaultWebpages;
    QHash<QByteArray, int> m_counts;
};

// The rules of one site's robots.txt for this crawler: the paths of the site
// (its origin, "scheme://host[:port]") that the crawl may not fetch. Rules are
// compared without regard to letter case, "*" stands for any run of bytes and
// a last "$" for the end of the address. A match takes a time bounded per
// address whatever the file holds: rules without wildcards are looked up, and
// the wildcard rules share a budget of steps; an address the budget cannot
// decide counts as forbidden, and tooComplex() turns true.
class RobotsRules
{
public:
    explicit RobotsRules(QByteArray origin = {});

    const QByteArray &origin() const { return m_origin; }
    // A rule as written after "Disallow:"; a full address counts only when it
    // names this origin. False when the rule was not taken (empty, another
    // site's, listed already, or one too many).
    bool addDisallow(QByteArrayView rule);
    // Whether the address (of any site) is forbidden by these rules.
    bool disallows(const SiteAddress &address) const;
    bool disallows(QByteArrayView url) const;
    // The rules in the order they were read, each as origin + rule, lower case.
    QByteArrayList entries() const;
    bool isEmpty() const { return m_entries.isEmpty(); }
    bool tooComplex() const { return m_tooComplex.load(); }

private:
    bool matchesPath(QByteArrayView lowerPath) const;

    QByteArray m_origin;
    QByteArrayList m_entries; // the rules as read, without the origin
    QSet<QByteArray> m_listed;
    std::vector<QByteArray> m_prefixes; // plain rules, sorted, none a prefix of another
    QSet<QByteArray> m_exact; // plain rules that end in "$"
    std::vector<QByteArray> m_wildcards; // rules with "*"
    mutable std::atomic<bool> m_tooComplex { false };
};

// The most of a robots.txt that is read: what crawlers agree to read at least.
inline constexpr qint64 kMostRobotsBytes = 500 * 1024;

// Reads the text of a robots.txt from the site of origin: the rules for this
// crawler go to rules (when given), the addresses of its Sitemap lines to
// sitemaps (when given), each once.
void ParseRobotsTxt(QByteArrayView text, RobotsRules *rules, QByteArrayList *sitemaps);

// Downloads the robots.txt of the site and reads it: the rules (unless the
// settings say not to respect robots.txt) into rules, the sitemaps it names
// into sitemaps when that is given. download(url, path) stores a URL in a file
// and returns 0 on success (the spider's DownloadUrlToFile). True when a
// robots.txt was read.
bool ReadRobotsTxt(const QByteArray &siteUrl, const CrawlRuleSettings &settings,
    const std::function<int(const QByteArray &, const QString &)> &download, RobotsRules *rules,
    QByteArrayList *sitemaps = nullptr);

// Where an address stands to the site a crawl started from.
enum class LinkPlace {
    SameSite, // same scheme, host and port, inside the site's folder
    SameHost, // the site's host, outside its folder or on another scheme or port
    Subdomain, // a host beside the site's (or its host on another scheme or port), in the same folder
    OtherSite,
};
LinkPlace PlaceOf(const SiteAddress &address, const SiteAddress &site);

// The domain whose subdomains count as the site's: "www.site.test" gives
// "site.test", a name of two labels is its own; nothing for a name of one
// label or an IP address.
QByteArray SubdomainParent(const SiteAddress &site);

// Whether host is one of the site's own hosts: its host, its parent domain or
// a subdomain of that at any depth. Redirects, robots.txt and sitemaps may
// move between them.
bool IsSiteFamilyHost(QByteArrayView host, const SiteAddress &site);

// What a crawler needs to know of the site it fetches for: where the site is,
// what the crawl may connect to, the site's robots.txt rules and the options
// that decide which redirects are followed.
struct SiteScope
{
    SiteAddress site;
    ConnectPolicy policy;
    std::shared_ptr<const RobotsRules> robots; // none when not read or not respected
    CrawlRuleSettings rules;

    // Whether a fetch of this site may go on to the address a server redirected
    // it to: one of the site's own hosts, another site only when the options
    // index other sites, and never an address robots.txt forbids.
    bool mayRedirectTo(const SiteAddress &target) const;
};

} // namespace vexora
