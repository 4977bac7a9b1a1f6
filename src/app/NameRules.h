#pragma once

#include <QString>

namespace vexora {

class Translator;

// A name the user gives to a project, a language or a template set becomes a
// folder or file name: it must not hold these characters, nor control characters.
inline constexpr char kForbiddenNameCharacters[] = "\\/:*?\"<>|";

bool hasForbiddenNameCharacter(const QString &name);
// "It should not include \/:*?"<>|" in the interface language.
QString forbiddenCharactersText(const Translator &translator);

} // namespace vexora
