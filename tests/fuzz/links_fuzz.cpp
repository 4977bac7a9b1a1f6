// Link extraction from a fetched page and the attribute reader it uses, on any
// page, page address and site address.

#include "FuzzCheck.h"
#include "indexing/CrawlRules.h"
#include "indexing/PageText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vexora;
    fuzz::Input input(data, size);
    CrawlRuleSettings settings;
    settings.RespectRobotsMeta = input.choose(2);
    settings.IgnoreLinksParameters = input.choose(2);
    settings.FollowLinksofAllSites = input.choose(2);
    settings.DefaultWebpages = { "index.html", "default.htm" };
    const int linkKind = input.choose(10);
    const QByteArray pageUrl = input.part();
    const QByteArray siteUrl = input.part();
    const QByteArray content = input.rest();
    PageTextSettings textSettings;
    const PageText classifier(textSettings);

    const std::vector<URLNODE> links
        = ExtractPageLinks(content, pageUrl, QByteArray(), linkKind, siteUrl, settings, classifier);
    // Every link is queued in its normal form; from a page of the site, with
    // other sites not followed, every link stays with the site or a subdomain.
    const std::optional<SiteAddress> site = ParseSiteAddress(siteUrl);
    const std::optional<SiteAddress> page = ParseSiteAddress(pageUrl);
    const bool pageInSite = site && page && PlaceOf(*page, *site) == LinkPlace::SameSite;
    for (const URLNODE &link : links) {
        FUZZ_CHECK(!link.url.isEmpty());
        FUZZ_CHECK(NormaliseSiteAddress(link.url) == link.url);
        if (pageInSite && linkKind <= 1 && settings.FollowLinksofAllSites == 0) {
            const LinkPlace place = PlaceOf(*ParseSiteAddress(link.url), *site);
            FUZZ_CHECK(place == LinkPlace::SameSite || place == LinkPlace::Subdomain);
        }
    }

    QByteArray value;
    GetAttributeValue(content, "href", settings, &value);
    QByteArrayList out;
    ParseLinks(content, "src", settings, &out);
    return 0;
}
