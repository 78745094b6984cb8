#include "cli/commands.h"

namespace corvane::cli {

// Each command lives in its own file and gets one row here.
const std::vector<Command>& Commands() {
    static const std::vector<Command> table = {};
    return table;
}

}  // namespace corvane::cli
