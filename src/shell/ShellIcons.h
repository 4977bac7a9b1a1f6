#pragma once

#include <QIcon>

namespace vexora {

enum class ShellIcon { New, Save, Index, Build, Run, Help, Indexing, Indexed, Failure, Waiting, Transferring };

// The desktop theme's icon, else the style's own: the window looks at home on
// any desktop and still has an icon for every button where no theme is set.
QIcon shellIcon(ShellIcon which);

} // namespace vexora
