/*
 * Maps each ShellIcon to an icon through a table indexed by the enum's value. Each row pairs a
 * freedesktop theme name with a QStyle standard pixmap. The theme's icon is used whenever the
 * current theme has one.
 */
#include "shell/ShellIcons.h"

#include <QApplication>
#include <QStyle>

namespace vexora {

QIcon shellIcon(ShellIcon which)
{
    struct Choice
    {
        const char *theme;
        QStyle::StandardPixmap fallback;
    };
    static constexpr Choice kChoices[] = {
        {"document-new", QStyle::SP_FileIcon},
        {"document-save", QStyle::SP_DialogSaveButton},
        {"system-search", QStyle::SP_FileDialogContentsView},
        {"system-run", QStyle::SP_BrowserReload},
        {"media-playback-start", QStyle::SP_MediaPlay},
        {"help-contents", QStyle::SP_DialogHelpButton},
        {"view-refresh", QStyle::SP_BrowserReload},
        {"emblem-ok", QStyle::SP_DialogApplyButton},
        {"dialog-error", QStyle::SP_MessageBoxCritical},
        {"appointment-soon", QStyle::SP_FileDialogDetailedView},
        {"go-up", QStyle::SP_ArrowUp},
    };
    // The table's rows follow the enum's order, so a new enum value needs its row at the same
    // position. Transferring, the eleventh value, reads the last row.
    const Choice &choice = kChoices[int(which)];
    const QString name = QLatin1String(choice.theme);
    if (QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    return QApplication::style()->standardIcon(choice.fallback);
}

} // namespace vexora
