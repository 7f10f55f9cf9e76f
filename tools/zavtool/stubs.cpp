// Command groups not yet written. Each owner deletes its line here when it adds its file.
#include "zavtool/commands.h"

int toolStatus = 0;

void AddMapCommand(CLI::App&) {}
