#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QRegularExpression>

#include <optional>

namespace vexora {

// Matching of paths and URLs against the user's wildcard patterns ("*" any run
// of bytes, "?" exactly one byte, other regular-expression characters keep
// their meaning), and the small URL cuts the indexer and the crawler share.
//
// Matching ignores ASCII letter case and treats "/" and "\" as the same
// separator, so patterns written for Windows paths still apply here. Every test
// is a prefix test: the pattern must match at the start of the text, anything
// may follow. A pattern that is not a valid regular expression matches nothing,
// and so does a text that would take a match too many steps to decide.

// The user's patterns keep the meaning of regular-expression characters; the
// rules of a site's robots.txt are plain: only "*", "?" and a last "$" (the
// end of the address) mean more than themselves, so nothing a site writes can
// form an expression, and a match takes at most text x pattern steps.
enum class WildcardSyntax { Expression, Plain };

// One pattern prepared once, for lists that are tried against every file or link.
class WildcardPattern
{
public:
    explicit WildcardPattern(QByteArray pattern, WildcardSyntax syntax = WildcardSyntax::Expression);

    bool matches(QByteArrayView text) const;

    const QByteArray &pattern() const { return m_pattern; }
    bool isEmpty() const { return m_pattern.isEmpty(); }
    // False only for a wildcard pattern whose regular expression does not compile.
    bool isValid() const { return !m_hasWildcard || m_plain || m_regex.isValid(); }

private:
    QByteArray m_pattern;
    QByteArray m_folded; // lower-case, separators as "/": the prefix form
    bool m_hasWildcard = false;
    bool m_plain = false;
    QRegularExpression m_regex; // the user's patterns

};

using WildcardList = QList<WildcardPattern>;

WildcardList CompileWildcards(const QList<QByteArray> &patterns);

bool WildcardMatch(QByteArrayView text, QByteArrayView pattern);

// Whether a file or folder path matches a pattern of the no-index list.
bool IsOnNoIndexList(QByteArrayView path, const QList<QByteArray> &patterns);
bool IsOnNoIndexList(QByteArrayView path, const WildcardList &patterns);

// Whether a URL matches a non-empty pattern of the list (no-index list, robots
// disallow list).
bool IsUrlOnList(QByteArrayView url, const QList<QByteArray> &list);
bool IsUrlOnList(QByteArrayView url, const WildcardList &list);

// Whether the text contains one of the comma-separated words (blanks around a
// word are dropped, empty words skipped; letter case counts).
bool ContainsListedWord(QByteArrayView text, QByteArrayView commaList);

// The URL with its "../" and "..\" segments resolved; "./" is left alone.
QByteArray ResolveDotSegments(QByteArrayView url);

// A URL without its query and fragment.
QByteArray CutQueryAndFragment(QByteArrayView url);
// The folder part of a URL without query and fragment, ending in "/"; nothing
// for an empty URL.
std::optional<QByteArray> UrlBaseFolder(QByteArrayView url);

// Scheme and host of a URL, ending in "/"; nothing for an empty URL.
std::optional<QByteArray> UrlSiteRoot(QByteArrayView url);

} // namespace vexora
