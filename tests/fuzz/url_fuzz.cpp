// The wildcard and URL helpers on any pattern and any address.

#include "FuzzCheck.h"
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
    return 0;
}
