// The exit status a command leaves for zavtool's main.
#include "zavtool/commands.h"

int toolStatus = TOOL_OK;
