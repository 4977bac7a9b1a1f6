#pragma once

#include <QStringList>

namespace vexora::cli {

class CommandContext;

// The commands that make, list, read and change projects. Each takes the
// arguments after its name and returns the exit status.
int newProject(CommandContext &c, const QStringList &arguments);
int listProjects(CommandContext &c, const QStringList &arguments);
int getOption(CommandContext &c, const QStringList &arguments);
int setOption(CommandContext &c, const QStringList &arguments);
int importProjects(CommandContext &c, const QStringList &arguments);

} // namespace vexora::cli
