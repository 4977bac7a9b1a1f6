// robots.txt as any server may send it: the rules it leaves are addresses of
// the site, or the full addresses it names, in lower case.

#include "FuzzCheck.h"
#include "indexing/CrawlRules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vexora;
    static QTemporaryDir temp;
    CrawlRuleSettings settings;
    settings.TempDir = temp.path() + u'/';
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    RobotsDisallowList &list = RobotsDisallowList::instance();
    list.clearForTests();
    const bool read = ReadRobotsTxt("http://site.test/dir/page.html", settings,
        [&](const QByteArray &url, const QString &path) {
            FUZZ_CHECK(url == "http://site.test/robots.txt");
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                return 1;
            file.write(body);
            return 0;
        });
    FUZZ_CHECK(read);
    for (const QByteArray &entry : list.entries()) {
        FUZZ_CHECK(entry.startsWith("http://site.test/") || entry.contains("://"));
        FUZZ_CHECK(entry == entry.toLower());
        list.matches(entry);
    }
    return 0;
}
