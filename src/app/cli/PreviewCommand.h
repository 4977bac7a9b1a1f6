#pragma once

#include <QStringList>

namespace vexora::cli {

class CommandContext;

// Serves a project's built search engine on 127.0.0.1 until interrupted.
int preview(CommandContext &c, const QStringList &arguments);

} // namespace vexora::cli
