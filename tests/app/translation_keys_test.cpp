/*
 * Checks that literal keys passed to Translate and TranslateKey under src are present in
 * English.ini, and that every shipped language file agrees with English.ini. SourceScanner turns
 * each source file into identifier, literal and punctuation tokens, then looks for a name, an
 * opening parenthesis and a run of literals. scanSources feeds every .h and .cpp file both to the
 * scanner and to a one-line pattern, whose finds the scanner must also make. The other tests read
 * the INI files directly with IniFile and through Translator, and compare placeholders, access
 * keys and sizes of each value with its key.
 */
#include "platform/Translator.h"
#include "platform/IniFile.h"
#include "support/AppFixture.h"
#include "support/TempHome.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace vexora;

namespace {

// Every key the program hands to Translate or TranslateKey must be in the shipped
// English.ini, the template every translation starts from; otherwise translators
// never see the text. The source is read with a small C++ tokenizer rather than a
// pattern so that calls split over lines, escapes and adjacent literals are handled
// and comments and strings that only mention Translate are not.

struct KeyUse
{
    // The text the compiler would see: escapes decoded and adjacent literals joined.
    std::string key;
    // The line is that of the key's first literal, so for a call split over lines it lies below
    // the name.
    std::string where; // file:line
};

// One instance collects the results of every file, because scanSources passes the same one to each
// scanner.
struct ScanResult
{
    std::vector<KeyUse> keys;
    int calls = 0; // call sites and declarations, also those without a literal key
};

// The text is held as a view, so its buffer must stay alive until scan returns.
class SourceScanner
{
public:
    SourceScanner(std::string_view text, std::string file)
        : m_text(text)
        , m_file(std::move(file))
    { }

    void scan(ScanResult &result)
    {
        // The whole file is tokenized first, so comments and line breaks between the name, the
        // parenthesis and the literal no longer separate them.
        tokenize();
        for (size_t i = 0; i + 1 < m_tokens.size(); ++i) {
            const Token &t = m_tokens[i];
            // Whole identifiers are compared, so TranslateMenus is not taken, and a name written
            // inside a string or comment never becomes an identifier token.
            if (t.kind != Token::Identifier || (t.text != "Translate" && t.text != "TranslateKey"))
                continue;
            // A declaration counts too; it never has a literal key, so it adds no key.
            if (!isPunct(i + 1, '('))
                continue;
            ++result.calls;
            std::string key;
            size_t j = i + 2;
            // Adjacent literals are joined as the compiler joins them: "Current project was
            // changed. " followed by "Do you want to save it?" gives one key.
            for (; j < m_tokens.size() && m_tokens[j].kind == Token::Literal; ++j)
                key += m_tokens[j].text;
            // The literals must make up the whole first argument. Translate(name) has none, and
            // Translate("prefix" + x) is followed by '+', so both count as calls but give no key.
            if (j == i + 2 || !(isPunct(j, ',') || isPunct(j, ')')))
                continue; // the key is computed, not written here
            result.keys.push_back({ key, m_file + ":" + std::to_string(m_tokens[i + 2].line) });
        }
    }

private:
    struct Token
    {
        enum Kind { Identifier, Literal, Punct } kind;
        std::string text; // identifier, decoded literal, or the punctuation character
        int line;
    };

    // Bounds-checked, so scan may ask about the token after the last one.
    bool isPunct(size_t i, char c) const
    {
        return i < m_tokens.size() && m_tokens[i].kind == Token::Punct && m_tokens[i].text[0] == c;
    }

    // Returns '\0' past the end, so lookaheads such as at(m_pos + 1) need no bounds check; '\0'
    // equals none of the characters tested.
    char at(size_t i) const { return i < m_text.size() ? m_text[i] : '\0'; }

    // Every move of m_pos goes through here, so m_line counts each newline passed, including those
    // inside comments and literals.
    void advanceTo(size_t end)
    {
        for (; m_pos < end && m_pos < m_text.size(); ++m_pos)
            if (m_text[m_pos] == '\n')
                ++m_line;
    }

    static bool isIdentChar(char c)
    {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    }

    void tokenize()
    {
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            // Stops at the newline rather than after it; the newline is then counted by the
            // whitespace branch.
            if (c == '/' && at(m_pos + 1) == '/') {
                const size_t end = m_text.find('\n', m_pos);
                advanceTo(end == std::string_view::npos ? m_text.size() : end);
            } else if (c == '/' && at(m_pos + 1) == '*') {
                // An unclosed block comment swallows the rest of the text.
                const size_t end = m_text.find("*/", m_pos + 2);
                advanceTo(end == std::string_view::npos ? m_text.size() : end + 2);
            } else if (c == '"') {
                m_tokens.push_back({ Token::Literal, readLiteral(), m_line });
            } else if (c == '\'') {
                // Consumed so that a quote inside it, as in '"' == quote, does not open a string
                // literal.
                readLiteral(); // a character literal; its content is of no interest
            } else if (isIdentChar(c)) {
                size_t end = m_pos;
                while (isIdentChar(at(end)))
                    ++end;
                const std::string word(m_text.substr(m_pos, end - m_pos));
                const int line = m_line;
                advanceTo(end);
                // A prefix directly followed by a quote begins a literal, and the prefix word
                // itself yields no identifier token.
                if (at(m_pos) == '"'
                    && (word == "R" || word == "u8R" || word == "uR" || word == "UR"
                        || word == "LR"))
                    m_tokens.push_back({ Token::Literal, readRawLiteral(), line });
                else if (at(m_pos) == '"'
                    && (word == "u8" || word == "u" || word == "U" || word == "L"))
                    m_tokens.push_back({ Token::Literal, readLiteral(), line });
                else if (!std::isdigit(static_cast<unsigned char>(word[0])))
                    m_tokens.push_back({ Token::Identifier, word, line });
            } else {
                // One character per token; "->" becomes '-' and '>', which is harmless since scan
                // only looks at '(', ',' and ')'.
                if (!std::isspace(static_cast<unsigned char>(c)))
                    m_tokens.push_back({ Token::Punct, std::string(1, c), m_line });
                advanceTo(m_pos + 1);
            }
        }
    }

    // Reads a quoted literal starting at its opening quote and returns its value.
    std::string readLiteral()
    {
        // Either '"' or '\'', so the same routine also ends character literals.
        const char quote = m_text[m_pos];
        std::string value;
        size_t i = m_pos + 1;
        // Also stops at a newline, so an unclosed literal ends with its line.
        while (i < m_text.size() && m_text[i] != quote && m_text[i] != '\n') {
            if (m_text[i] != '\\') {
                value += m_text[i++];
                continue;
            }
            const char e = at(i + 1);
            // Skips the backslash and the escape letter; e comes through at, so a backslash at the
            // very end yields '\0'.
            i += 2;
            switch (e) {
            case 'n':
                value += '\n';
                break;
            case 'r':
                value += '\r';
                break;
            case 't':
                value += '\t';
                break;
            case 'a':
                value += '\a';
                break;
            case 'b':
                value += '\b';
                break;
            case 'f':
                value += '\f';
                break;
            case 'v':
                value += '\v';
                break;
            case 'x': {
                int code = 0;
                // Takes every following hex digit: "\x41" gives 4*16+1 = 65, 'A', and stops at the
                // backslash of a next escape such as "\101".
                while (std::isxdigit(static_cast<unsigned char>(at(i))))
                    code = code * 16 + std::stoi(std::string(1, m_text[i++]), nullptr, 16);
                value += char(code);
                break;
            }
            default:
                // At most three octal digits: "\101" gives (1*8+0)*8+1 = 65, 'A'.
                if (e >= '0' && e <= '7') {
                    int code = e - '0';
                    for (int n = 0; n < 2 && at(i) >= '0' && at(i) <= '7'; ++n)
                        code = code * 8 + (m_text[i++] - '0');
                    value += char(code);
                } else {
                    value += e; // \" \\ \' \?
                }
            }
        }
        // Moves past the closing quote so that the lines the literal spans are counted.
        advanceTo(i + 1);
        return value;
    }

    std::string readRawLiteral()
    {
        // m_pos is at the opening quote. For R"(Raw "text")" the delimiter is empty, so the
        // closing sequence is )" and the inner quotes stay in the value: Raw "text".
        const size_t open = m_text.find('(', m_pos);
        const std::string delimiter
            = ")" + std::string(m_text.substr(m_pos + 1, open - m_pos - 1)) + "\"";
        // Searched from the parenthesis on, so text before it cannot be taken as the close.
        const size_t close = m_text.find(delimiter, open);
        const std::string value(m_text.substr(open + 1, close - open - 1));
        advanceTo(close == std::string_view::npos ? m_text.size() : close + delimiter.size());
        return value;
    }

    std::string_view m_text;
    std::string m_file;
    size_t m_pos = 0;
    int m_line = 1;
    std::vector<Token> m_tokens;
};

// Runs one scanner over a text; the default file name is what the sample test expects in its
// places.
ScanResult scanText(std::string_view text, const std::string &file = "sample.cpp")
{
    ScanResult result;
    SourceScanner(text, file).scan(result);
    return result;
}

std::vector<std::string> keysOf(const ScanResult &result)
{
    std::vector<std::string> keys;
    for (const KeyUse &use : result.keys)
        keys.push_back(use.key);
    return keys;
}

// The source tree's root, set at build time; language files and src are both found below it.
const QString kSourceDir = QStringLiteral(VEXORA_TEST_SOURCE_DIR);

QString languageFile(const char *name)
{
    return kSourceDir + QStringLiteral("/resources/language/") + QLatin1String(name);
}

struct SourceScan
{
    // Filled by SourceScanner across all files.
    ScanResult result;
    // Keys written on the same line as their call, found by a plain pattern: they
    // may miss calls split over lines, but whatever they find the scanner must find.
    std::vector<KeyUse> quick;
    int files = 0;
};

// Takes only keys with no escape: the capture stops at a backslash and must then meet a closing
// quote. Only the first literal of a joined run is caught.
void quickScan(const QByteArray &bytes, const std::string &file, std::vector<KeyUse> &out)
{
    static const QRegularExpression call(
            QStringLiteral(R"re((?<!\w)(?:Translate|TranslateKey)\(\s*"([^"\\]*)")re"));
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines[n].trimmed();
        // Lines that start a block comment or continue one with a leading star are skipped whole.
        if (line.startsWith(QLatin1Char('*')) || line.startsWith(QLatin1String("/*")))
            continue;
        // Cuts everything after the first //, even one inside a string, so a key after it is not
        // found here.
        if (const qsizetype comment = line.indexOf(QLatin1String("//")); comment >= 0)
            line.truncate(comment);
        for (const QRegularExpressionMatch &m : call.globalMatch(line))
            out.push_back({ m.captured(1).toStdString(), file + ":" + std::to_string(n + 1) });
    }
}

// Walks src recursively and gives each file's bytes to both scanners, so the two sets of finds
// come from identical input.
SourceScan scanSources()
{
    SourceScan scan;
    QDirIterator it(kSourceDir + QStringLiteral("/src"),
        { QStringLiteral("*.h"), QStringLiteral("*.cpp") }, QDir::Files,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray bytes = test::readFile(path);
        // Places are relative to the source root, as in "src/app/x.cpp:12".
        const std::string relative = path.mid(kSourceDir.size() + 1).toStdString();
        SourceScanner(std::string_view(bytes.constData(), size_t(bytes.size())), relative)
            .scan(scan.result);
        quickScan(bytes, relative, scan.quick);
        ++scan.files;
    }
    return scan;
}

// Decodes the whole buffer once and reports whether any invalid sequence was met; the decoded text
// is not used.
bool isUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)decoder(bytes);
    return !decoder.hasError();
}

} // namespace

TEST(TranslationKeyScanner, FindsLiteralKeysOfEveryCallForm)
{
    const char sample[] = R"cpp(
        // Translate("in a comment") is not a call.
        /* tr.Translate("in a block comment") */
        const char *text = "Translate(\"in a string\")";
        QString Translate(const char *english, int bufferSize) const;
        QString f(const Translator &tr, const Translator *p, const char *name)
        {
            show(Translate("The password is wrong"));
            show(tr.Translate("Input password", kTitleBuffer));
            show(p->Translate(
                    "Current project was changed. "
                    "Do you want to save it?"));
            show(tr.Translate("Please input websites or folders in the \"Files\" page first."));
            show(tr.Translate("Tab\there\\n and \x41\101"));
            show(tr.TranslateKey("Key text", "Fallback\ntext"));
            show(tr.TranslateKey(
                    u8"Split key", "Fallback"));
            show(tr.Translate(R"(Raw "text")"));
            show(tr.Translate(name));
            show(tr.Translate("prefix" + std::string(name)));
            show(tr.TranslateMenus("not a key"));
            char quote = '"';
            show(tr.Translate('"' == quote ? "After a char" : "x"));
            return Translate("Returned");
        }
    )cpp";
    // Indices 2 and 6 below are the split concatenation and the u8-prefixed key.
    const ScanResult result = scanText(sample);
    const std::vector<std::string> expected = {
        "The password is wrong",
        "Input password",
        "Current project was changed. Do you want to save it?",
        "Please input websites or folders in the \"Files\" page first.",
        "Tab\there\\n and AA",
        "Key text",
        "Split key",
        "Raw \"text\"",
        "Returned",
    };
    EXPECT_EQ(keysOf(result), expected);
    // The declaration and the calls with a name, a sum and a condition give no key.
    EXPECT_EQ(result.calls, int(expected.size()) + 4);
    ASSERT_EQ(result.keys.size(), expected.size());
    EXPECT_EQ(result.keys[2].where, "sample.cpp:11");
    EXPECT_EQ(result.keys[6].where, "sample.cpp:17");
}

TEST(TranslationKeys, EveryKeyTheSourceTranslatesIsInEnglishIni)
{
    const SourceScan scan = scanSources();
    ASSERT_GT(scan.files, 0) << "no sources below " << kSourceDir.toStdString();
    // Translator.cpp itself calls TranslateKey, so a scan that finds no call at all
    // did not read the sources.
    ASSERT_GT(scan.result.calls, 0);
    // The plain pattern's keys (for instance "The password is wrong" once the
    // password check translates it) must all be among the scanner's.
    for (const KeyUse &use : scan.quick) {
        // A pattern find need only begin a scanner key, since the pattern sees just the first of
        // several joined literals. A call such as Translate("a" + b) is found by the pattern but
        // gives the scanner no key, so it is reported here.
        const bool found = std::any_of(scan.result.keys.begin(), scan.result.keys.end(),
            [&](const KeyUse &k) { return k.key.rfind(use.key, 0) == 0; });
        EXPECT_TRUE(found) << "the scanner missed " << use.where << ": \"" << use.key << "\"";
    }

    const IniFile english = IniFile::load(languageFile("English.ini"));
    std::map<std::string, std::set<std::string>> missing; // key -> where it is used
    std::vector<std::string> unwritable;
    for (const KeyUse &use : scan.result.keys) {
        const QByteArray key = QByteArray::fromStdString(use.key);
        // An INI line cannot hold such a key: it would never be found.
        if (key.isEmpty() || key.contains('=') || key.contains('\n') || key.contains('\r')
            || key.trimmed() != key || key.startsWith(';') || key.startsWith('['))
            unwritable.push_back(use.where + ": \"" + use.key + "\"");
        else if (!english.hasKey("String", key))
            missing[use.key].insert(use.where);
    }
    EXPECT_TRUE(unwritable.empty()) << "keys that no language file can hold:\n"
                                    << testing::PrintToString(unwritable);
    std::string report;
    // Each missing key becomes a line ready to paste, with the value equal to the key and its
    // places after a semicolon; the map and set give sorted, unique entries.
    for (const auto &[key, places] : missing) {
        report += key + "=" + key + "    ; used at";
        for (const std::string &where : places)
            report += " " + where;
        report += "\n";
    }
    EXPECT_TRUE(missing.empty()) << "add these lines to section [String] of "
                                    "resources/language/English.ini:\n"
                                 << report;
}

// English.ini is the template of new languages, and it words the English
// window where its keys are awkward; the value checks of every shipped file
// apply to it too.
TEST(TranslationKeys, EnglishIniKeepsItsKeysAndWordsTheWindow)
{
    const QByteArray bytes = test::readFile(languageFile("English.ini"));
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_TRUE(isUtf8(bytes));
    EXPECT_FALSE(bytes.contains('\r')) << "written with LF line ends";

    const IniFile english = IniFile::fromBytes(bytes);
    const QByteArrayList keys = english.keys("String");
    ASSERT_FALSE(keys.isEmpty());
    std::map<QByteArray, QByteArray> seen; // lower case -> key
    int reworded = 0;
    for (const QByteArray &key : keys) {
        SCOPED_TRACE(key.toStdString());
        // Counts keys whose English value differs from the key, that is, wording the English
        // window changes.
        if (english.readString("String", key) != key)
            ++reworded;
        // emplace keeps the first key of a lower-case form, so on a clash where->second names the
        // earlier key.
        const auto [where, inserted] = seen.emplace(key.toLower(), key);
        EXPECT_TRUE(inserted) << "same key as \"" << where->second.toStdString()
                              << "\" when letter case is ignored";
    }
    EXPECT_GE(reworded, 20);
    EXPECT_EQ(english.readString("String", "Clear Temporal &Files"), "Clear Temporary &Files");
    for (const char *key : { "Vexora Professional", "Error", "&Project", "Check &new version...",
             "Current project was changed. Do you want to save it?" })
        EXPECT_TRUE(english.hasKey("String", key)) << key;

    // The English window reads it; without it, the keys stand.
    test::AppFixture f;
    EXPECT_EQ(f.app->Translate("Clear Temporal &Files"), "Clear Temporary &Files");
    ASSERT_TRUE(QFile::remove(f.folders.languageFolder + QStringLiteral("/English.ini")));
    // With English.ini removed from the language folder, setting the language again leaves no file
    // to read, so the key itself comes back.
    f.app->setLanguageFile(QString());
    EXPECT_EQ(f.app->Translate("Clear Temporal &Files"), "Clear Temporal &Files");
}

// The %1-style places, in any order, and the printf-style ones in order: a
// translation that drops or adds one shows a raw "%2" or shifts every value.
std::pair<std::multiset<QByteArray>, QByteArrayList> placeholders(const QByteArray &text)
{
    // Worked: "%2 von %1" and "%1 of %2" give the same multiset, while "%s %d" and "%d %s" give
    // different lists. Only one digit is read, so "%12" counts as "%1".
    std::multiset<QByteArray> numbered;
    QByteArrayList printf;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        const char next = text[i + 1];
        if (next >= '1' && next <= '9')
            numbered.insert(text.mid(i, 2));
        else if (next == 's' || next == 'd' || next == 'u' || next == '%')
            printf << text.mid(i, 2);
        // The second '%' of "%%" is skipped, so "%%1" is not read as "%1". A '%' in the last
        // position is never looked at.
        if (next == '%')
            ++i;
    }
    return { numbered, printf };
}

// Ampersands that mark an access key ("&&" is a plain one).
int accessKeys(const QByteArray &text)
{
    // Worked: "Save && &Quit" gives 1; in "&&&x" the first pair is skipped and the third '&'
    // counts, also 1.
    int marks = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (i + 1 < text.size() && text[i + 1] == '&')
            ++i;
        else
            ++marks;
    }
    return marks;
}

TEST(TranslationKeys, EveryShippedTranslationCoversTheTemplate)
{
    const QByteArrayList englishKeys = IniFile::load(languageFile("English.ini")).keys("String");
    ASSERT_FALSE(englishKeys.isEmpty());
    // English.ini is among these files, so its own values must also match its keys.
    const QStringList shipped = QDir(kSourceDir + QStringLiteral("/resources/language"))
                                    .entryList({ QStringLiteral("*.ini") }, QDir::Files);
    for (const char *language : { "German.ini", "French.ini", "Spanish.ini", "Svenska.ini",
             "Chinese(Simple).ini", "Japanese.ini" })
        EXPECT_TRUE(shipped.contains(QLatin1String(language))) << language;
    for (const QString &name : shipped) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray bytes = test::readFile(languageFile(name.toUtf8().constData()));
        EXPECT_TRUE(isUtf8(bytes));
        EXPECT_FALSE(bytes.contains('\r'));
        // The UTF-8 byte order mark.
        EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
        const IniFile file = IniFile::fromBytes(bytes);
        const QByteArrayList keys = file.keys("String");
        // Compared as sets, so order and repeats do not matter; only keys missing from one side or
        // added to it do.
        EXPECT_EQ(QSet<QByteArray>(keys.begin(), keys.end()),
            QSet<QByteArray>(englishKeys.begin(), englishKeys.end()))
            << "keys differ from English.ini";
        for (const QByteArray &key : keys) {
            const QByteArray value = file.readString("String", key);
            SCOPED_TRACE(key.toStdString());
            EXPECT_FALSE(value.isEmpty());
            // Longer values are cut where the program reads them.
            EXPECT_LT(value.size(), kMessageBuffer);
            EXPECT_EQ(placeholders(value), placeholders(key));
            EXPECT_EQ(accessKeys(value), accessKeys(key));
        }
    }
}

TEST(TranslationKeys, ShippedTranslationsChangeWhatTheWindowSays)
{
    // One translator is reused for every file, so each setLanguageFile must replace the texts of
    // the file before it.
    Translator translator;
    const struct
    {
        const char *file, *project, *password;
    } cases[] = {
        { "Svenska.ini", "&Projekt", "Lösenordet är fel" },
        { "German.ini", "&Projekt", nullptr },
        { "Japanese.ini", "プロジェクト(&P)", nullptr },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        translator.setLanguageFile(languageFile(c.file));
        EXPECT_EQ(translator.Translate("&Project", kTitleBuffer), QString::fromUtf8(c.project));
        // A null password means the case checks only the menu title.
        if (c.password) {
            EXPECT_EQ(translator.Translate("The password is wrong"), QString::fromUtf8(c.password));
        }
    }
    // Switching back to English.ini shows that no translated text remains from the files loaded
    // before.
    translator.setLanguageFile(languageFile("English.ini"));
    EXPECT_EQ(translator.Translate("&Project", kTitleBuffer), "&Project");
}
