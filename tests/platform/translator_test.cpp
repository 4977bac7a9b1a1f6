/*
 * Checks Translator, which maps English texts to the values of section [String] in a language INI
 * file and cuts each result to a byte buffer. A fixture file holds the tricky entries: quoted and
 * padded values, an empty value, a long key, and multibyte characters placed right at the cut
 * points. Every test loads a file with setLanguageFile, then calls Translate or TranslateKey. A
 * file that cannot be used leaves every text in English, even after a good file was loaded.
 */
#include "platform/Translator.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <string>

using namespace vexora;

namespace {

// The lookup key of a message whose English text differs; kDeleteEnglish below is only the
// fallback shown when no translation is found.
const char kDeleteKey[] = "Are you sure to delete selected project? This will delete all files "
                          "under that project path.";
const char kDeleteEnglish[] = "Are you sure to delete current project? This will delete all files "
                              "under this project path.";

std::string repeat(char c, int n)
{
    return std::string(size_t(n), c);
}

// One language file with the shapes a translator meets in the field.
QByteArray fixtureLanguageFile()
{
    // The Hello value keeps the spaces inside its quotes, while the spaces around the key and
    // value of "Padded key" are trimmed, as the lookup cases below expect.
    std::string text = "; test language\n"
                       "[String]\n"
                       "&Project=&Projekt\n"
                       "Name=Namn\n"
                       "Hello=  \"  Hej där  \"  \n"
                       "  Padded key   =   värde med blanksteg   \n"
                       "Empty=\n";
    text += std::string(kDeleteKey) + "=Ta bort det valda projektet?\n";
    // The English text of a key-differs message must not be what is looked up.
    text += std::string(kDeleteEnglish) + "=fel nyckel\n";
    // 300 bytes is longer than either buffer, so both cut lengths are exercised on plain ASCII.
    text += "LongAscii=" + repeat('x', 300) + "\n";
    text += "TitleFits=" + repeat('a', 97) + "ä" + "b\n"; // ä ends at byte 99
    text += "TitleSplitTwo=" + repeat('a', 98) + "äb\n"; // ä spans bytes 99 and 100
    text += "TitleSplitThree=" + repeat('a', 97) + "€\n"; // € spans bytes 98 to 100
    text += "MessageSplitFour=" + repeat('a', 247) + "\xF0\x9F\x98\x80\n"; // bytes 248 to 251
    text += "MessageSplitTwo=" + repeat('a', 248) + "ö\n"; // ö spans bytes 249 and 250
    text += "[Other]\n"
            "Other=Annan\n";
    return QByteArray::fromStdString(text);
}

} // namespace

TEST(Translator, WithoutAUsableFileEveryTextIsEnglish)
{
    test::TempDir dir;
    // Written once and loaded first in every case, so each case also shows that switching files
    // drops the old texts.
    const QString fixture = dir.write("language/Svenska.ini", fixtureLanguageFile());
    const struct
    {
        const char *name;
        QString path;
    } cases[] = {
        { "empty path", QString() },
        { "missing file", dir.file("language/Missing.ini") },
        { "folder", dir.file("language") },
        { "file without the section", dir.write("language/NoSection.ini", "&Project=X\n") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Translator translator;
        // A file that was in use before must not leave its texts behind.
        translator.setLanguageFile(fixture);
        ASSERT_EQ(translator.Translate("&Project"), "&Projekt");
        translator.setLanguageFile(c.path);
        // The path is stored as given even when the file cannot be used.
        EXPECT_EQ(translator.languageFile(), c.path);
        EXPECT_EQ(translator.Translate("&Project", kTitleBuffer), "&Project");
        EXPECT_EQ(translator.Translate("Other"), "Other");
        // With no usable file, TranslateKey returns its English fallback, not the key.
        EXPECT_EQ(translator.TranslateKey(kDeleteKey, kDeleteEnglish), kDeleteEnglish);
    }
}

TEST(Translator, LooksTextsUpInSectionString)
{
    test::TempDir dir;
    Translator translator;
    translator.setLanguageFile(dir.write("Svenska.ini", fixtureLanguageFile()));
    const struct
    {
        const char *key;
        const char *fallback; // nullptr: Translate, the key is the English text
        std::string expected;
    } cases[] = {
        { "&Project", nullptr, "&Projekt" },
        { "&PROJECT", nullptr, "&Projekt" },
        { "name", nullptr, "Namn" },
        { "&View", nullptr, "&View" },
        { "Other", nullptr, "Other" },
        { "Hello", nullptr, "  Hej där  " },
        { "Padded key", nullptr, "värde med blanksteg" },
        { "Empty", nullptr, "" },
        { kDeleteKey, kDeleteEnglish, "Ta bort det valda projektet?" },
        { "Missing key", kDeleteEnglish, kDeleteEnglish },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        const QString result
            = c.fallback ? translator.TranslateKey(c.key, c.fallback) : translator.Translate(c.key);
        EXPECT_EQ(result.toStdString(), c.expected);
    }
}

// The expected lengths show a cut to 99 bytes for kTitleBuffer and 249 for kMessageBuffer, moved
// back to the start of any character that would cross it. For example, TitleSplitTwo is 98 a's
// then ä in bytes 99 and 100. Keeping 99 bytes would split ä, so only the 98 a's remain. Under
// kMessageBuffer the whole value fits.
TEST(Translator, CutsToTheBufferWithoutSplittingACharacter)
{
    test::TempDir dir;
    Translator translator;
    translator.setLanguageFile(dir.write("Svenska.ini", fixtureLanguageFile()));
    const std::string longEnglish = repeat('e', 300);
    const struct
    {
        const char *key;
        int buffer;
        std::string expected;
    } cases[] = {
        { "LongAscii", kTitleBuffer, repeat('x', 99) },
        { "LongAscii", kMessageBuffer, repeat('x', 249) },
        { "TitleFits", kTitleBuffer, repeat('a', 97) + "ä" },
        { "TitleSplitTwo", kTitleBuffer, repeat('a', 98) },
        { "TitleSplitTwo", kMessageBuffer, repeat('a', 98) + "äb" },
        { "TitleSplitThree", kTitleBuffer, repeat('a', 97) },
        { "MessageSplitFour", kMessageBuffer, repeat('a', 247) },
        { "MessageSplitTwo", kMessageBuffer, repeat('a', 248) },
        // The English fallback obeys the same buffer.
        { longEnglish.c_str(), kMessageBuffer, repeat('e', 249) },
        { longEnglish.c_str(), kTitleBuffer, repeat('e', 99) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key).substr(0, 20) + " / " + std::to_string(c.buffer));
        const QString result = translator.Translate(c.key, c.buffer);
        // A split UTF-8 sequence would decode to U+FFFD, so this catches any cut made in the
        // middle of a character.
        EXPECT_FALSE(result.contains(QChar::ReplacementCharacter));
        EXPECT_EQ(result.toStdString(), c.expected);
    }
}

// The lone byte 0xE4 is not valid UTF-8, so the whole file is read as Latin-1, where that byte is
// ä. The CRLF line ends must not leak into the values either.
TEST(Translator, ReadsAFileThatIsNotUtf8AsLatin1)
{
    test::TempDir dir;
    Translator translator;
    translator.setLanguageFile(
        dir.write("Gammal.ini", "[String]\r\n&Help=&Hj\xE4lp\r\nName=Namn\r\n"));
    EXPECT_EQ(translator.Translate("&Help", kTitleBuffer), QStringLiteral("&Hjälp"));
    EXPECT_EQ(translator.Translate("Name"), "Namn");
}
