/*
 * Holds the fixed table of character sets a project can use and the lookups over it: clamping a
 * row into range, moving rows that are not ASCII-compatible byte sets onto UTF-8, choosing a new
 * project's row from the system locale, and recognising the Chinese, Japanese and Korean rows.
 * Every function works in row numbers of CharsetTable, so the order of its rows is part of what
 * stored options and the literals below mean.
 */
#include "platform/CharsetTable.h"

namespace vexora {

// Row numbers are indexes into this array; SelCodePage, kWesternCharsetRow (16, "iso-8859-1" with
// 1252) and kUtf8CharsetRow (31, "utf-8") point at them, so inserting or reordering rows changes
// what saved projects and the row numbers in this file refer to.
const std::array<MYCHARSET, kCharsetCount> CharsetTable = { {
    { "DIN_66003", 20106, "IA5 (German)" },
    { "NS_4551-1", 20108, "IA5 (Norwegian)" },
    { "SEN_850200_B", 20107, "IA5 (Swedish)" },
    { "_autodetect", 50932, "Japanese (Auto Select)" },
    { "_autodetect_kr", 50949, "Korean (Auto Select)" },
    { "big5", 950, "Chinese Traditional (Big5)" },
    { "csISO2022JP", 50221, "Japanese (JIS-Allow 1 byte Kana)" },
    { "euc-kr", 51949, "Korean (EUC)" },
    { "gb2312", 936, "Chinese Simplified (GB2312)" },
    { "hz-gb-2312", 52936, "Chinese Simplified (HZ)" },
    { "ibm852", 852, "Central European (DOS)" },
    { "ibm866", 866, "Cyrillic Alphabet (DOS)" },
    { "irv", 20105, "IA5 (IRV)" },
    { "iso-2022-jp", 50220, "Japanese (JIS)" },
    { "iso-2022-jp", 50222, "Japanese (JIS-Allow 1 byte Kana)" },
    { "iso-2022-kr", 50225, "Korean (ISO)" },
    { "iso-8859-1", 1252, "Western Alphabet" },
    { "iso-8859-1", 28591, "Western Alphabet (ISO)" },
    { "iso-8859-2", 28592, "Central European Alphabet (ISO)" },
    { "iso-8859-3", 28593, "Latin 3 Alphabet (ISO)" },
    { "iso-8859-4", 28594, "Baltic Alphabet (ISO)" },
    { "iso-8859-5", 28595, "Cyrillic Alphabet (ISO)" },
    { "iso-8859-6", 28596, "Arabic Alphabet (ISO)" },
    { "iso-8859-7", 28597, "Greek Alphabet (ISO)" },
    { "iso-8859-8", 28598, "Hebrew Alphabet (ISO)" },
    { "koi8-r", 20866, "Cyrillic Alphabet (KOI8-R)" },
    { "ks_c_5601", 949, "Korean" },
    { "shift-jis", 932, "Japanese (Shift-JIS)" },
    { "unicode", 1200, "Universal Alphabet" },
    { "unicodeFEFF", 1201, "Universal Alphabet (Big-Endian)" },
    { "utf-7", 65000, "Universal Alphabet (UTF-7)" },
    { "utf-8", 65001, "Universal Alphabet (UTF-8)" },
    { "windows-1250", 1250, "Central European Alphabet (Windows)" },
    { "windows-1251", 1251, "Cyrillic Alphabet (Windows)" },
    { "windows-1253", 1253, "Greek Alphabet (Windows)" },
    { "windows-1254", 1254, "Turkish Alphabet" },
    { "windows-1255", 1255, "Hebrew Alphabet (Windows)" },
    { "windows-1256", 1256, "Arabic Alphabet (Windows)" },
    { "windows-1257", 1257, "Baltic Alphabet (Windows)" },
    { "windows-1258", 1258, "Vietnamese Alphabet (Windows)" },
    { "windows-874", 874, "Thai (Windows)" },
    { "x-euc", 51932, "Japanese (EUC)" },
} };

const MYCHARSET &charsetRow(int row)
{
    // An out-of-range number such as -1 or 42 reads the Western row 16.
    if (row < 0 || row >= kCharsetCount)
        row = kWesternCharsetRow;
    return CharsetTable[size_t(row)];
}

int WorkingCharsetRow(int row)
{
    // The three code pages matched here are those of the rows "unicode", "unicodeFEFF" and
    // "utf-7", rows 28 to 30.
    switch (charsetRow(row).codePage) {
    case 1200:
    case 1201:
    case 65000:
        return kUtf8CharsetRow;
    default:
        return row;
    }
}

int defaultSelCodePage(const SystemLocale &locale)
{
    // A UTF-8 locale decides before the language is looked at.
    if (locale.utf8)
        return kUtf8CharsetRow;
    struct LangRow
    {
        quint16 langId;
        int row;
    };
    // Each row indexes CharsetTable, for instance 22 is "iso-8859-6" and 5 is "big5"; langId must
    // match exactly, so a language id not listed falls back to Western.
    static constexpr LangRow kRows[] = {
        // Arabic, every country
        { 0x0401, 22 }, { 0x0801, 22 }, { 0x0C01, 22 }, { 0x1001, 22 }, { 0x1401, 22 },
        { 0x1801, 22 }, { 0x1C01, 22 }, { 0x2001, 22 }, { 0x2401, 22 }, { 0x2801, 22 },
        { 0x2C01, 22 }, { 0x3001, 22 }, { 0x3401, 22 }, { 0x3801, 22 }, { 0x3C01, 22 },
        { 0x4001, 22 }, { 0x0404, 5 }, { 0x0C04, 5 }, // Chinese, Taiwan and Hong Kong
        { 0x0408, 23 }, // Greek
        { 0x040D, 24 }, // Hebrew
        { 0x0411, 27 }, // Japanese
        { 0x0412, 26 }, { 0x0812, 26 }, // Korean
        { 0x0414, 1 }, { 0x0814, 1 }, // Norwegian
        { 0x041D, 2 }, { 0x081D, 2 }, // Swedish
        { 0x041E, 40 }, // Thai
        { 0x041F, 35 }, // Turkish
        { 0x0804, 8 }, { 0x1004, 8 }, // Chinese, PRC and Singapore
        { 0x042A, 39 }, // Vietnamese
    };
    // A linear scan; the first equal langId wins.
    for (const LangRow &entry : kRows)
        if (entry.langId == locale.langId)
            return entry.row;
    return kWesternCharsetRow;
}

bool isEastAsianRow(int row)
{
    // Rows 3 to 9, 13 to 15, 26, 27 and 41: the two "_autodetect" rows, "big5", "csISO2022JP",
    // "euc-kr", "gb2312", "hz-gb-2312", the three "iso-2022" rows, "ks_c_5601", "shift-jis" and
    // "x-euc".
    return (row >= 3 && row <= 9) || (row >= 13 && row <= 15) || row == 26 || row == 27
        || row == 41;
}

} // namespace vexora
