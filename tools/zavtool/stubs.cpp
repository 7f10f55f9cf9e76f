// Command groups not yet written. Each owner deletes its line here when it adds its file.
#include "zavtool/commands.h"

int toolStatus = 0;

void AddTexCommands(CLI::App&) {}
void AddPicCommands(CLI::App&) {}
void AddPalCommands(CLI::App&) {}
void AddBuildCommand(CLI::App&) {}
void AddCheckCommand(CLI::App&) {}
void AddMapCommand(CLI::App&) {}
