// The page scan, meta tags and the helpers around them, on any bytes in any of
// the project's character sets. The fields that leave the scan hold no double
// quote, dollar sign or control character, whatever the page.

#include "FuzzCheck.h"
#include "indexing/PageText.h"

namespace {

bool clean(const QByteArray &field)
{
    for (const char c : field) {
        if (c == '"' || c == '$' || (uchar(c) < 0x20 && c != '\0') || c == 0x7F)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vexora;
    fuzz::Input input(data, size);
    PageTextSettings settings;
    settings.SelCodePage = fuzz::kRows[input.choose(std::size(fuzz::kRows))];
    settings.RespectRobotsMeta = input.choose(2);
    const DocumentType type = input.choose(2) == 0 ? HtmlPage : TextDocument;
    const QByteArray defaultTitle = input.part();
    const QByteArray source = input.rest();
    const PageText pageText(settings);

    ExtractedPage page;
    pageText.ParsePage(source, type, defaultTitle, page);
    FUZZ_CHECK(page.title == defaultTitle || clean(page.title));
    FUZZ_CHECK(clean(page.keywords));
    FUZZ_CHECK(clean(page.description));
    FUZZ_CHECK(clean(page.bodyText));

    const MetaTag tag = pageText.ParseMetaTag(source);
    FUZZ_CHECK(tag.name == pageText.codePage().toLower(tag.name));

    QByteArray cut = source;
    if (pageText.CutBeforeBody(cut))
        FUZZ_CHECK(source.startsWith(cut) && cut.size() < source.size());
    QByteArray noIndex = source;
    RemoveNoIndexBlocks(noIndex);
    FUZZ_CHECK(noIndex.size() <= source.size());
    const QByteArray folded = FoldWhitespace(source);
    FUZZ_CHECK(!folded.contains("  ") && !folded.startsWith(' ') && !folded.endsWith(' '));
    return 0;
}
