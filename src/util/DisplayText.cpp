#include "util/DisplayText.h"

namespace vexora {

namespace {

bool mustShow(char16_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || (c >= 0x202a && c <= 0x202e)
        || (c >= 0x2066 && c <= 0x2069) || c == 0x200e || c == 0x200f || c == 0x061c || c == 0x2028
        || c == 0x2029;
}

} // namespace

QString ShowControls(const QString &line)
{
    // Whether the character at i stands as it is; a CR LF pair counts as one.
    const auto stands = [&line](qsizetype i) {
        const char16_t c = line[i].unicode();
        return c == u'\t' || c == u'\n' || !mustShow(c)
            || (c == u'\r' && i + 1 < line.size() && line[i + 1] == u'\n');
    };
    qsizetype first = 0;
    while (first < line.size() && stands(first))
        ++first;
    if (first == line.size())
        return line;
    QString out = line.first(first);
    out.reserve(line.size() + 16);
    for (qsizetype i = first; i < line.size(); ++i) {
        const char16_t c = line[i].unicode();
        if (stands(i)) {
            out += QChar(c);
            continue;
        }
        const bool small = c < 0x100;
        out += small ? QLatin1String("\\x") : QLatin1String("\\u");
        out += QString::number(int(c), 16).toUpper().rightJustified(small ? 2 : 4, u'0');
    }
    return out;
}

} // namespace vexora
