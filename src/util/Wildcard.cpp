#include "util/Wildcard.h"

#include <QString>

namespace vexora {

namespace {

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

char foldByte(char c)
{
    if (c == '\\')
        return '/';
    if (c >= 'A' && c <= 'Z')
        return char(c - 'A' + 'a');
    return c;
}

QByteArray foldForPrefix(QByteArrayView bytes)
{
    QByteArray out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = foldByte(bytes[i]);
    return out;
}

// The regular-expression engine works on UTF-16. Each byte becomes one code
// unit so that "?" stays one byte; bytes from 0x80 go to the private use area,
// where no letter case exists, so caseless matching folds ASCII letters only and
// never mistakes one byte of a multi-byte character for another.
QChar byteToUnit(char c)
{
    const auto u = static_cast<unsigned char>(c);
    if (u == '\\')
        return QLatin1Char('/');
    return u < 0x80 ? QChar(u) : QChar(char16_t(0xE000 + u));
}

QString bytesToUnits(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *data = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        data[i] = byteToUnit(bytes[i]);
    return out;
}

// Backtracking steps a match may take before it counts as no match: a pattern
// such as "*a*a*a*a*b" against a long address would otherwise take seconds on
// every link of a crawl.
constexpr char kMatchLimit[] = "(*LIMIT_MATCH=200000)";

QString wildcardToRegex(QByteArrayView pattern)
{
    QString re = QLatin1String(kMatchLimit) + QStringLiteral("^");
    re.reserve(pattern.size() * 2 + re.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        const char before = i > 0 ? pattern[i - 1] : 0;
        switch (c) {
        case '.':
            re += QLatin1String("\\.");
            break;
        case '*':
            // A run of stars is one: ".*.*" only multiplies the ways to fail.
            if (before != '*')
                re += QLatin1String(".*");
            break;
        case '?':
            re += QLatin1Char('.');
            break;
        default:
            // A backslash becomes the separator "/", which has no meaning in the
            // expression, so the user's pattern can never form an escape.
            re += byteToUnit(c);
        }
    }
    return re;
}

qsizetype hostStart(QByteArrayView url)
{
    const qsizetype pos = url.indexOf("://");
    return pos < 0 ? 0 : pos + 3;
}

qsizetype lastSeparator(QByteArrayView text)
{
    return qMax(text.lastIndexOf('/'), text.lastIndexOf('\\'));
}

// The first "../" or "..\", or -1.
qsizetype findParentSegment(QByteArrayView url)
{
    for (qsizetype pos = url.indexOf(".."); pos >= 0; pos = url.indexOf("..", pos + 1)) {
        if (pos + 2 < url.size() && isSeparator(url[pos + 2]))
            return pos;
    }
    return -1;
}

// A plain pattern against a text, in at most text x pattern steps: "*" any run
// of bytes, "?" one byte, a last "$" the end of the text; otherwise the pattern
// need only match a start of the text.
bool plainMatch(QByteArrayView text, QByteArrayView pattern)
{
    const bool toEnd = pattern.endsWith('$');
    if (toEnd)
        pattern.chop(1);
    qsizetype t = 0;
    qsizetype p = 0;
    qsizetype starP = -1; // the last star passed, and where its run now ends
    qsizetype starT = 0;
    for (;;) {
        if (p == pattern.size()) {
            if (!toEnd || t == text.size())
                return true;
        } else if (pattern[p] == '*') {
            starP = p++;
            starT = t;
            continue;
        } else if (t < text.size() && (pattern[p] == '?' || foldByte(pattern[p]) == foldByte(text[t]))) {
            ++p;
            ++t;
            continue;
        }
        // Let the last star take one byte more and try again from there.
        if (starP < 0 || starT >= text.size())
            return false;
        p = starP + 1;
        t = ++starT;
    }
}

} // namespace

WildcardPattern::WildcardPattern(QByteArray pattern, WildcardSyntax syntax)
    : m_pattern(std::move(pattern))
    , m_folded(foldForPrefix(m_pattern))
    , m_hasWildcard(m_pattern.contains('*') || m_pattern.contains('?')
          || (syntax == WildcardSyntax::Plain && m_pattern.endsWith('$')))
    , m_plain(syntax == WildcardSyntax::Plain)
{
    if (m_hasWildcard && !m_plain) {
        m_regex = QRegularExpression(wildcardToRegex(m_pattern),
            QRegularExpression::CaseInsensitiveOption
                | QRegularExpression::DotMatchesEverythingOption);
        // Compile now: matching is then read-only and the pattern is compiled once.
        (void)m_regex.isValid();
    }
}

bool WildcardPattern::matches(QByteArrayView text) const
{
    if (text == QByteArrayView(m_pattern))
        return true;
    if (text.isEmpty() || m_pattern.isEmpty())
        return false;
    if (!m_hasWildcard) {
        if (text.size() < m_folded.size())
            return false;
        return foldForPrefix(text.first(m_folded.size())) == m_folded;
    }
    if (m_plain)
        return plainMatch(text, m_pattern);
    if (!m_regex.isValid())
        return false;
    return m_regex
        .match(bytesToUnits(text), 0, QRegularExpression::NormalMatch,
            QRegularExpression::AnchorAtOffsetMatchOption)
        .hasMatch();
}

WildcardList CompileWildcards(const QList<QByteArray> &patterns)
{
    WildcardList list;
    list.reserve(patterns.size());
    for (const QByteArray &pattern : patterns)
        list.append(WildcardPattern(pattern));
    return list;
}

bool WildcardMatch(QByteArrayView text, QByteArrayView pattern)
{
    return WildcardPattern(pattern.toByteArray()).matches(text);
}

bool IsOnNoIndexList(QByteArrayView path, const QList<QByteArray> &patterns)
{
    for (const QByteArray &pattern : patterns) {
        if (WildcardMatch(path, pattern))
            return true;
    }
    return false;
}

bool IsOnNoIndexList(QByteArrayView path, const WildcardList &patterns)
{
    for (const WildcardPattern &pattern : patterns) {
        if (pattern.matches(path))
            return true;
    }
    return false;
}

bool IsUrlOnList(QByteArrayView url, const QList<QByteArray> &list)
{
    for (const QByteArray &pattern : list) {
        if (!pattern.isEmpty() && WildcardMatch(url, pattern))
            return true;
    }
    return false;
}

bool IsUrlOnList(QByteArrayView url, const WildcardList &list)
{
    for (const WildcardPattern &pattern : list) {
        if (!pattern.isEmpty() && pattern.matches(url))
            return true;
    }
    return false;
}

bool ContainsListedWord(QByteArrayView text, QByteArrayView commaList)
{
    qsizetype from = 0;
    while (from <= commaList.size()) {
        qsizetype comma = commaList.indexOf(',', from);
        if (comma < 0)
            comma = commaList.size();
        const QByteArrayView word = commaList.sliced(from, comma - from).trimmed();
        if (!word.isEmpty() && text.contains(word))
            return true;
        from = comma + 1;
    }
    return false;
}

QByteArray ResolveDotSegments(QByteArrayView input)
{
    QByteArray url = input.toByteArray();
    for (qsizetype pos = findParentSegment(url); pos >= 0; pos = findParentSegment(url)) {
        url.remove(pos, 3);
        if (pos == 0)
            continue;
        // The head ends before the byte in front of "..", normally the separator
        // that closes the segment being stepped out of.
        const QByteArrayView head = QByteArrayView(url).first(pos - 1);
        const qsizetype cut = lastSeparator(head);
        if (cut < hostStart(url))
            continue;
        qsizetype rest = pos;
        while (rest < url.size() && isSeparator(url[rest]))
            ++rest;
        url = head.first(cut + 1).toByteArray().append(QByteArrayView(url).sliced(rest));
    }
    return url;
}

QByteArray CutQueryAndFragment(QByteArrayView url)
{
    const qsizetype query = url.indexOf('?');
    if (query >= 0)
        url = url.first(query);
    const qsizetype fragment = url.indexOf('#');
    if (fragment >= 0)
        url = url.first(fragment);
    return url.toByteArray();
}

std::optional<QByteArray> UrlBaseFolder(QByteArrayView whole)
{
    const QByteArray bare = CutQueryAndFragment(whole);
    QByteArrayView url = bare;
    if (url.isEmpty())
        return std::nullopt;

    if (isSeparator(url.back())) {
        while (!url.isEmpty() && isSeparator(url.back()))
            url.chop(1);
        return url.toByteArray() + '/';
    }
    const qsizetype cut = lastSeparator(url);
    if (cut < hostStart(url))
        return url.toByteArray() + '/';
    return url.first(cut + 1).toByteArray();
}

std::optional<QByteArray> UrlSiteRoot(QByteArrayView url)
{
    if (url.isEmpty())
        return std::nullopt;
    qsizetype pos = hostStart(url);
    while (pos < url.size() && url[pos] != '/' && url[pos] != '\\' && url[pos] != '?'
        && url[pos] != '#')
        ++pos;
    if (pos < url.size() && isSeparator(url[pos]))
        return url.first(pos + 1).toByteArray();
    // The host ends the URL or is followed directly by a query or fragment.
    return url.first(pos).toByteArray() + '/';
}

} // namespace vexora
