#pragma once

#include "app/OptionLimits.h"
#include "app/ProjectOptions.h"

#include <QString>

#include <optional>
#include <vector>

namespace vexora {

// One key of Options.ini as it can be read and changed by its section and name.
struct OptionKey
{
    enum Kind {
        Number, // an integer within range
        Text, // bytes of the project's character set
        Password, // stored protected; never shown
        Count, // the length of a numbered list (its entries follow the count)
        Stamp, // written by the program only
    };
    QByteArray section;
    QByteArray key;
    Kind kind = Text;
    OptionRange range; // Number only
};

// What a password reads as when it is set.
inline constexpr char kPasswordPlaceholder[] = "********";
// The longest a numbered list may be made by setting its count.
inline constexpr int kMostListEntries = 10000;

// Every key the options hold now, in file order; a numbered list has as many
// entry keys as it has entries.
std::vector<OptionKey> optionKeys(const ProjectOptions &options, const OptionsContext &context);

// Sections and keys compare without regard to case, as in the INI file.
std::optional<OptionKey> findOptionKey(const ProjectOptions &options, const OptionsContext &context,
    QByteArrayView section, QByteArrayView key);

// The value as text: a number in decimal, a text decoded from the project's
// character set (line breaks as LF), a password as the placeholder when set.
QString readOption(
    const ProjectOptions &options, const OptionsContext &context, const OptionKey &key);

// Changes one value with the limits of its option page. False with the reason
// in *error when the value is refused; the options are then unchanged. Rules
// that need the program's folders (the output folder) are the caller's.
bool writeOption(ProjectOptions &options, const OptionsContext &context, const OptionKey &key,
    const QString &value, QString *error);

} // namespace vexora
