#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vexora {

class Translator;

namespace build {

// A web page opened for editing: its text with "\n" line breaks, and how its
// bytes are written, so that saving keeps the page's character set, its line
// breaks and its byte-order mark.
struct WebPageText
{
    QString text;
    QByteArray charset = "UTF-8"; // an iconv name
    QByteArray lineBreak = "\n"; // "\r\n", "\n" or "\r": the page's most used one
    QByteArray byteOrderMark; // the bytes the page started with, kept when saved
};

// Reads page bytes: a byte-order mark, else the character set the page
// declares (meta tag, XML declaration, a PHP header), else UTF-8 when the
// bytes are UTF-8, else ISO-8859-1. A set that would not give back the same
// bytes (a broken character, an unknown name) gives way to the next one;
// ISO-8859-1 always does, so the bytes of an untouched part never change.
WebPageText DecodeWebPage(const QByteArray &bytes);

// The bytes of text written as the page was read; nullopt when the text holds
// a character that the page's character set cannot hold.
std::optional<QByteArray> EncodeWebPage(const WebPageText &page, const QString &text);

// Reads a page; false with *message set when it cannot be read.
bool LoadWebPage(const QString &path, WebPageText *page, QString *message);

// Writes text as the page at path: first a copy of the old page as path +
// ".bak" (replacing an older copy), then the new page written beside the old
// one and renamed over it, with the old page's access rights. On failure
// *message says why and the old page is still there, whole. A symbolic link
// where the copy or the page goes is replaced, never written through; *notice
// then says so, one line for each (else it is empty).
bool SaveWebPage(const QString &path, const WebPageText &page, const QString &text,
    const Translator &translator, QString *message, QString *notice = nullptr);

// The line that tells the user that the link at path was replaced.
QString ReplacedLinkNotice(const Translator &translator, const QString &path);

} // namespace build
} // namespace vexora
