#pragma once
// The sub-commands of corvane-cli. Each takes the arguments after its own
// name, writes its results to standard output and its complaints to standard
// error, and returns the process exit status.

#include <QStringList>

#include <vector>

namespace corvane::cli {

struct Command {
    const char* name;
    const char* summary;  // one line for --help
    int (*run)(const QStringList& args);
};

int RunProbe(const QStringList& args);   // probe_command.cpp
int RunRender(const QStringList& args);  // render_command.cpp
int RunOptions(const QStringList& args);  // options_command.cpp
int RunConvert(const QStringList& args);  // convert_command.cpp
int RunPlan(const QStringList& args);     // manifest_commands.cpp
int RunReport(const QStringList& args);   // manifest_commands.cpp
// convert --manifest M [--task I]: one line of a plan (manifest_commands.cpp).
int RunManifestTask(const QStringList& args, const char* usage);

// Every command the tool knows, in the order --help lists them.
const std::vector<Command>& Commands();

}  // namespace corvane::cli
