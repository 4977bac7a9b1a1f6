#pragma once

#include "util/Wildcard.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>

#include <functional>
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

// The addresses that robots.txt files forbid, for the whole run of the program:
// lower case, each once, never emptied. Safe to use from any thread.
class RobotsDisallowList
{
public:
    static RobotsDisallowList &instance();

    QByteArrayList entries() const;
    // False when the address is listed already.
    bool add(const QByteArray &url);
    // Whether the url matches an entry as a wildcard pattern (IsUrlOnList).
    bool matches(QByteArrayView url) const;
    void clearForTests();

private:
    RobotsDisallowList() = default;

    mutable QMutex m_mutex;
    QByteArrayList m_entries;
    QSet<QByteArray> m_listed;
    WildcardList m_patterns; // the entries, compiled once
};

// Reads the robots.txt of the site into RobotsDisallowList (unless the
// settings say not to respect it) and, when sitemaps is given, appends the
// addresses of its Sitemap lines. download(url, path) stores a URL in a file
// and returns 0 on success (the spider's DownloadUrlToFile). True when a
// robots.txt was read.
bool ReadRobotsTxt(const QByteArray &siteUrl, const CrawlRuleSettings &settings,
    const std::function<int(const QByteArray &, const QString &)> &download, QByteArrayList *sitemaps = nullptr);

} // namespace vexora
