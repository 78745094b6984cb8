// corvane: the desktop program.
#include "shell/program.h"

int main(int argc, char** argv) { return corvane::RunProgram(argc, argv); }
