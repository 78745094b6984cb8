// corvane: the desktop program.
#include "media/media_check.h"
#include "platform/version.h"
#include "shell/program.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    // Answered before anything else: a version query needs no display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("corvane %s\n%s\n", qPrintable(corvane::ProgramVersion()), qPrintable(corvane::MediaVersionText()));
        return 0;
    }
    return corvane::RunProgram(argc, argv);
}
