// The wildcard and URL helpers on any pattern and any address.

#include "FuzzCheck.h"
#include "util/SiteAddress.h"
#include "util/Wildcard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vexora;
    fuzz::Input input(data, size);
    const QByteArray pattern = input.part();
    const QByteArray url = input.rest();

    WildcardMatch(url, pattern);
    const WildcardPattern compiled(pattern);
    compiled.matches(url);
    // A pattern without wildcards or other expression characters is a prefix test.
    if (!url.isEmpty() && !url.contains('*') && !url.contains('?'))
        IsUrlOnList(url, QList<QByteArray> { url });
    ContainsListedWord(url, pattern);
    const QByteArray resolved = ResolveDotSegments(url);
    FUZZ_CHECK(resolved.size() <= url.size());
    const QByteArray cut = CutQueryAndFragment(url);
    FUZZ_CHECK(url.startsWith(cut));
    if (const std::optional<QByteArray> folder = UrlBaseFolder(url))
        FUZZ_CHECK(folder->endsWith('/') || folder->endsWith('\\'));
    UrlSiteRoot(url);

    // The normal form of an address is one: parsing it again changes nothing,
    // and it holds no byte that could end or change a request line.
    if (const std::optional<SiteAddress> address = ParseSiteAddress(url)) {
        const QByteArray form = address->text();
        FUZZ_CHECK(NormaliseSiteAddress(form) == form);
        FUZZ_CHECK(address->path.startsWith('/'));
        FUZZ_CHECK(!address->path.contains("/../") && !address->path.endsWith("/.."));
        for (const char c : form)
            FUZZ_CHECK(uchar(c) >= 0x20 && c != 0x7f);
        FUZZ_CHECK(!address->host.isEmpty() && !address->host.contains('@') && !address->host.contains('/'));
    }
    return 0;
}
