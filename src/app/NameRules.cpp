/*
 * Checks a user-given name against kForbiddenNameCharacters and control characters, and builds the
 * message that lists the forbidden characters. The check and the message read the same constant,
 * so they stay in step.
 */
#include "app/NameRules.h"

#include "platform/Translator.h"

#include <algorithm>

namespace vexora {

bool hasForbiddenNameCharacter(const QString &name)
{
    return std::any_of(name.cbegin(), name.cend(), [](QChar c) {
        // Other_Control covers control characters such as tab and newline. An empty name passes.
        return QLatin1String(kForbiddenNameCharacters).contains(c) || c.category() == QChar::Other_Control;
    });
}

QString forbiddenCharactersText(const Translator &translator)
{
    return translator.Translate("It should not include") + QLatin1Char(' ')
            + QLatin1String(kForbiddenNameCharacters);
}

} // namespace vexora
