/*
 * Lists the tool's sub-commands in one table, each row with its name, its one-line summary and its
 * entry function.
 */
#include "cli/commands.h"

namespace corvane::cli {

// Each command lives in its own file and gets one row here.
const std::vector<Command>& Commands() {
    // A function-local static is built on the first call and lives until exit, so callers may keep
    // the returned reference; the row order is the order --help uses.
    static const std::vector<Command> table = {
        {"probe", "probe video files for what the job list holds of them", &RunProbe},
        {"render", "draw a design on a picture at a time and write a PNG", &RunRender},
        {"options", "print the encoder options a run would give each file", &RunOptions},
        {"convert", "convert video files with a profile and a design, showing progress", &RunConvert},
        {"plan", "write a manifest of conversion tasks for a cluster, converting nothing", &RunPlan},
        {"report", "gather the results of a manifest's tasks", &RunReport},
    };
    return table;
}

}  // namespace corvane::cli
