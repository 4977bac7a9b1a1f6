#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace vexora {

// Byte-string services of a project's character set: one row of CharsetTable
// (the option SelCodePage). Indexed text stays in the project's set as bytes;
// these are the few operations that need to know what the bytes mean.
class CodePage
{
public:
    // The row of CharsetTable; a row outside the table is the Western row.
    explicit CodePage(int selCodePageRow);

    int row() const { return m_row; }
    int codePage() const { return m_codePage; }
    bool isUtf8() const;
    // Every byte is a character of its own.
    bool isSingleByte() const;
    // Rows of the double-byte Chinese, Japanese and Korean sets.
    bool isEastAsian() const;

    // A lower-cased copy with exactly the same length in bytes. UTF-8: whole
    // characters whose lower case has the same byte length; single-byte sets
    // through their own table; double-byte sets: ASCII letters only, and the
    // second byte of a double-byte character is never changed.
    QByteArray toLower(QByteArrayView text) const;

    // Whether the byte starts a character of more than one byte (double-byte
    // sets: their lead-byte ranges; UTF-8: a lead byte of a multi-byte sequence).
    bool isLeadByte(unsigned char byte) const;
    // Length in bytes of the character starting at pos (1 for a single byte, a
    // broken sequence or the last byte of the text).
    int charLength(QByteArrayView text, qsizetype pos) const;
    // Length of the whole, well-formed character at pos, or 0 where the bytes
    // are none: a broken, overlong, surrogate or cut-off UTF-8 sequence, a lead
    // byte of a double-byte set without a valid second byte.
    int wholeCharLength(QByteArrayView text, qsizetype pos) const;
    // The length of the longest start of text of at most maxBytes bytes that
    // does not end inside a character.
    qsizetype wholeCharPrefix(QByteArrayView text, qsizetype maxBytes) const;
    // Whether the set changes the meaning of its bytes through escape
    // sequences (the ISO-2022 sets): its bytes cannot be judged one by one.
    bool isStateful() const;
    // Whether the character at pos is split into pairs of neighbouring characters
    // when words are formed: in an East Asian set every double-byte character; in
    // a UTF-8 project the characters of the CJK, Kana and Hangul blocks.
    bool isPairedChar(QByteArrayView text, qsizetype pos) const;

    // Converts UTF-16 little-endian bytes (without their byte-order mark) into
    // this set; characters the set cannot hold become "?".
    QByteArray fromUtf16Le(QByteArrayView bytes) const;
    // Converts UTF-8 text into this set (translated interface texts).
    QByteArray fromUtf8(QByteArrayView bytes) const;

    // Text of this set as shown in the window, and back; a character the set
    // cannot hold becomes "?".
    QString toUnicode(QByteArrayView bytes) const;
    QByteArray fromUnicode(const QString &text) const;

    // The iconv name of this set ("CP1252", "UTF-8", "EUC-JP"...).
    const char *iconvName() const;

    struct Tables;

private:
    int m_row;
    int m_codePage;
    const Tables *m_tables; // shared per row, built once
};

} // namespace vexora
