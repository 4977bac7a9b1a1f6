#pragma once

#include <QStringList>

namespace vexora::cli {

class CommandContext;

enum class RunSteps {
    Index, // the index only
    Build, // the search engine from the index, without the upload
    Upload, // the built search engine to the server
    Run, // the index and what the project says follows it, as -i: runs it
};

// Runs the steps for each project named on the command line, one after the
// other, through the unattended run of the program; returns the exit status.
int runProjects(CommandContext &c, const QStringList &arguments, RunSteps steps);

} // namespace vexora::cli
