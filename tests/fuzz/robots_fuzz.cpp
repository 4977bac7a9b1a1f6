// robots.txt as any server may send it: the rules it leaves are paths of the
// site in lower case, and checking an address against them ends.

#include "FuzzCheck.h"
#include "indexing/CrawlRules.h"
#include "indexing/Sitemap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vexora;
    fuzz::Input input(data, size);
    const QByteArray address = input.part();
    const QByteArray body = input.rest();
    RobotsRules rules("http://site.test");
    QByteArrayList sitemaps;
    ParseRobotsTxt(body, &rules, &sitemaps);
    FUZZ_CHECK(sitemaps.size() <= kMaxSitemapFiles);
    for (const QByteArray &entry : rules.entries()) {
        FUZZ_CHECK(entry.startsWith("http://site.test/"));
        FUZZ_CHECK(entry == entry.toLower());
        // A rule forbids the address it is written as (a wildcard matches
        // itself, and running out of steps forbids too).
        if (!entry.contains('$') && NormaliseSiteAddress(entry) == entry)
            FUZZ_CHECK(rules.disallows(QByteArrayView(entry)));
    }
    rules.disallows(QByteArrayView("http://site.test/" + address));
    return 0;
}
