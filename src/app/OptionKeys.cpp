/*
 * Lets the options be listed, read and written by section and key name, as in Options.ini. The
 * Walker's hooks, driven by visitOptions, each turn a field into a Target that points at its
 * storage, and pass it to a callback that can stop the walk. locate uses this walk to find one key
 * without regard to case. readOption formats the found value for display. writeOption checks the
 * new value and stores it in a copy of the options, and replaces the caller's options with that
 * copy only after every check has passed.
 */
#include "app/OptionKeys.h"

#include "app/AddressHistory.h"
#include "app/IndexingController.h"
#include "app/OptionsTable.h"
#include "platform/CharsetTable.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/Translator.h"
#include "util/UrlCredentials.h"

#include <functional>

namespace vexora {

namespace {

using namespace optionstable;

// Where a key's value lives in the options.
struct Target
{
    OptionKey key;
    // These point into the options that were walked, so a Target is usable only while those
    // options live.
    int *number = nullptr;
    QByteArray *text = nullptr;
    Text textKind = Text::Plain;
    Int intKind = Int::Plain;
    // For a Count key, resize sets the list's length, and length holds the list's length at the
    // time of the walk.
    std::function<void(int)> resize; // Count
    int length = 0; // Count
};

// Walks the table of Options.ini and hands every key, with where its value
// lives, to `found`; the walk goes on while it returns true.
class Walker
{
public:
    explicit Walker(std::function<bool(Target &)> found)
        : m_found(std::move(found))
    { }

    void section(const char *name) { m_section = name; }

    void text(QByteArrayView key, QByteArray &field, const QByteArray &, Text kind = Text::Plain)
    {
        // Every one of these kinds becomes a Password key, which readOption never shows in clear.
        const bool password = kind == Text::LoginPassword || kind == Text::FtpPassword
            || kind == Text::Base64Password || kind == Text::WriteOnlyBase64;
        Target target = make(key, password ? OptionKey::Password : OptionKey::Text);
        target.text = &field;
        target.textKind = kind;
        offer(target);
    }

    void number(QByteArrayView key, int &field, int, OptionRange range, Int kind = Int::Plain)
    {
        Target target = make(key, OptionKey::Number);
        target.key.range = range;
        target.number = &field;
        target.intKind = kind;
        offer(target);
    }

    void translated(QByteArrayView key, QByteArray &field, const char *)
    {
        Target target = make(key, OptionKey::Text);
        target.text = &field;
        offer(target);
    }

    void stamp(QByteArrayView key, QByteArray &field, const char *)
    {
        Target target = make(key, OptionKey::Stamp);
        target.text = &field;
        offer(target);
    }

    template <typename List, typename Entry>
    void list(QByteArrayView countKey, List &items, int first, Entry entry)
    {
        Target target = make(countKey, OptionKey::Count);
        // Every list count takes a value from 0 to kMostListEntries, whatever the list.
        target.key.range = { 0, kMostListEntries };
        target.length = int(items.size());
        // The lambda holds the list by reference, so calling resize after the walk changes the
        // options that were walked. This is why writeOption walks its own copy.
        target.resize = [&items](int length) { items.resize(length); };
        offer(target);
        // Entries are visited only while the callback still wants more. They are numbered from
        // first upward, as first, first+1, and so on.
        for (qsizetype i = 0; i < qsizetype(items.size()) && m_going; ++i)
            entry(items[i], first + int(i));
    }

    // Defaults for an empty list add no key, so this hook does nothing.
    void whenEmpty(QByteArrayList &, const QByteArrayList &) { }

private:
    Target make(QByteArrayView key, OptionKey::Kind kind) const
    {
        Target target;
        target.key.section = m_section;
        target.key.key = key.toByteArray();
        target.key.kind = kind;
        return target;
    }

    void offer(Target &target)
    {
        // Once the callback returns false, every later key is skipped, so a search stops at its
        // first match.
        if (m_going)
            m_going = m_found(target);
    }

    std::function<bool(Target &)> m_found;
    const char *m_section = "";
    bool m_going = true;
};

// Section and key names match without regard to case. For example, "general" finds "General".
bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The key's place in these options; nullopt when they have no such key.
std::optional<Target> locate(
    ProjectOptions &options, const OptionsContext &context, const OptionKey &key)
{
    std::optional<Target> out;
    Walker walker([&](Target &target) {
        // The names do not match, so the walk goes on.
        if (!sameName(target.key.section, key.section) || !sameName(target.key.key, key.key))
            return true;
        // The stored Target keeps its pointers into options, which must outlive it.
        out = target;
        return false;
    });
    visitOptions(walker, options, context);
    return out;
}

QString decoded(const ProjectOptions &options, const QByteArray &bytes)
{
    // Text fields hold bytes in the project's code page, SelCodePage.
    return CodePage(options.SelCodePage).toUnicode(bytes);
}

} // namespace

std::vector<OptionKey> optionKeys(const ProjectOptions &options, const OptionsContext &context)
{
    std::vector<OptionKey> keys;
    // The walk needs options it can write to, so it runs on a copy and the caller's options stay
    // untouched.
    ProjectOptions copy = options;
    Walker walker([&](Target &target) {
        keys.push_back(target.key);
        return true;
    });
    visitOptions(walker, copy, context);
    return keys;
}

std::optional<OptionKey> findOptionKey(const ProjectOptions &options, const OptionsContext &context,
    QByteArrayView section, QByteArrayView key)
{
    ProjectOptions copy = options;
    OptionKey wanted;
    wanted.section = section.toByteArray();
    wanted.key = key.toByteArray();
    const std::optional<Target> target = locate(copy, context, wanted);
    if (!target)
        return std::nullopt;
    // Returns the table's spelling of the section and key, together with its kind and range, and
    // not the caller's spelling.
    return target->key;
}

QString readOption(
    const ProjectOptions &options, const OptionsContext &context, const OptionKey &key)
{
    ProjectOptions copy = options;
    const std::optional<Target> target = locate(copy, context, key);
    if (!target)
        return {};
    switch (target->key.kind) {
    case OptionKey::Number:
        return QString::number(*target->number);
    case OptionKey::Count:
        return QString::number(target->length);
    case OptionKey::Password:
        // A set password reads as the placeholder and an unset one as empty, so the stored value
        // never leaves through here.
        return target->text->isEmpty() ? QString() : QString::fromLatin1(kPasswordPlaceholder);
    case OptionKey::Text:
    case OptionKey::Stamp:
        break;
    }
    QString text = decoded(options, *target->text);
    // CR LF pairs, such as those Decorated text is stored with, read back as single line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

bool writeOption(ProjectOptions &options, const OptionsContext &context, const OptionKey &key,
    const QString &value, QString *error)
{
    const auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // Every change goes to this copy, so each refuse below leaves options as they were.
    ProjectOptions changed = options;
    std::optional<Target> target = locate(changed, context, key);
    if (!target)
        return refuse(QStringLiteral("no key %1 in section [%2]")
                          .arg(QString::fromLatin1(key.key), QString::fromLatin1(key.section)));
    const OptionKey &found = target->key;
    switch (found.kind) {
    case OptionKey::Stamp:
        return refuse(QStringLiteral("%1 is written by the program and cannot be set")
                          .arg(QString::fromLatin1(found.key)));
    case OptionKey::Number:
    case OptionKey::Count: {
        bool ok = false;
        // Blanks around the number are allowed. For example, " 12 " reads as 12, while "1.5" and
        // "12a" are refused.
        const int number = value.trimmed().toInt(&ok);
        if (!ok || !found.range.contains(number))
            return refuse(QStringLiteral("%1 takes a whole number from %2 to %3, not '%4'")
                              .arg(QString::fromLatin1(found.key))
                              .arg(found.range.low)
                              .arg(found.range.high)
                              .arg(value));
        // A Count grows or shrinks its list to exactly that many entries. A number goes into its
        // field.
        if (found.kind == OptionKey::Count)
            target->resize(number);
        else
            // A character set the program reads in another's place is stored as that one.
            *target->number
                = target->intKind == Int::CharsetRow ? WorkingCharsetRow(number) : number;
        break;
    }
    case OptionKey::Password:
    case OptionKey::Text: {
        // The text is encoded in the project's code page, which readOption decodes with.
        QByteArray bytes = CodePage(options.SelCodePage).fromUnicode(value);
        // Decorated text may span several lines and is stored with CR LF. For example, "a\nb" and
        // "a\r\nb" both become "a\r\nb". Every other text must stay on one line.
        if (target->textKind == Text::Decorated)
            bytes.replace("\r\n", "\n").replace('\n', "\r\n");
        else if (bytes.contains('\n') || bytes.contains('\r'))
            return refuse(
                QStringLiteral("%1 is one line of text").arg(QString::fromLatin1(found.key)));
        // Messages fall back to an English translator when the context brings none.
        static const Translator english;
        const Translator &translator = context.translator ? *context.translator : english;
        // A user name and password in an address would be published with it.
        const QByteArray &name = found.key;
        const bool address = name == "OneFolderUrl" || name == "ReplaceURL"
            || name.startsWith("IndexWebsitesURL") || name.startsWith("IndexWebsitesReplaceURL")
            || name.startsWith("IndexFoldersUrl");
        // A local path is never checked. An address is normalised first, so the check sees it as
        // it would be stored.
        if (address && !isLocalPath(bytes.trimmed())
            && HasUrlCredentials(NormalizeFolderOrAddress(bytes.trimmed())))
            return refuse(
                CredentialsRefused(translator, NormalizeFolderOrAddress(bytes.trimmed())));
        // A set's name is joined to the template folders.
        if (target->textKind == Text::TemplateName && !fs::isPlainName(value)) {
            return refuse(
                translator
                    .Translate("%1 takes the name of a template set: a folder of the "
                               "Template folder, without \"/\", \"\\\", \"..\" or a leading "
                               "\".\", not \"%2\".")
                    .arg(QString::fromLatin1(found.key), value));
        }
        // The Files page takes the one site or folder as its field does.
        if (&changed.OneFolderUrl == target->text && !bytes.trimmed().isEmpty())
            bytes = NormalizeFolderOrAddress(bytes.trimmed());
        *target->text = bytes;
        break;
    }
    }
    // The copy replaces the caller's options only here, after every check has passed.
    options = std::move(changed);
    return true;
}

} // namespace vexora
