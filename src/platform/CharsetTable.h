#pragma once

#include "platform/Locale.h"

#include <array>

namespace vexora {

// One character set a project can be indexed in: the name written into the
// generated pages, the Windows code page number and the text shown to the user.
struct MYCHARSET
{
    const char *name;
    int codePage;
    const char *description;
};

inline constexpr int kCharsetCount = 42;
// Row of the Western set, used wherever no better row is known.
inline constexpr int kWesternCharsetRow = 16;
inline constexpr int kUtf8CharsetRow = 31;

// The option SelCodePage stores a row number of this table, never a name: two
// pairs of rows share a name.

// The row a project works in. Pages, words and the generated files are handled
// as bytes in which ASCII stands for itself; UTF-16 and UTF-7 are not such
// sets, so their rows work in UTF-8, which holds every character they do
// (a folder's pages written in UTF-16 little-endian with its byte order mark
// are read into it).
int WorkingCharsetRow(int row);
extern const std::array<MYCHARSET, kCharsetCount> CharsetTable;

// The row, or the Western row when the number is outside the table.
const MYCHARSET &charsetRow(int row);

// SelCodePage of a new project: a UTF-8 locale takes the UTF-8 row, any other
// locale the row of its language's traditional character set.
int defaultSelCodePage(const SystemLocale &locale);

// Rows of the double-byte Chinese, Japanese and Korean sets.
bool isEastAsianRow(int row);

} // namespace vexora
