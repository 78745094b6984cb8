// corvane: the desktop program.
#include "app/program/program.h"

int main(int argc, char** argv) { return corvane::RunProgram(argc, argv); }
