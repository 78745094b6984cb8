// corvane: the desktop program.
#include "app/program/program.h"
#include "media/malloc_tuning.h"

int main(int argc, char** argv) {
    // Before any thread allocates: arenas made earlier would stay.
    corvane::LimitMallocArenas();
    return corvane::RunProgram(argc, argv);
}
