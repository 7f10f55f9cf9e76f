// zav: the engine and its demonstration game.
#include "shell/program.h"

int main(int argc, char** argv) { return RunProgram(argc, argv); }
