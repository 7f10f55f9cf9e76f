/*
 * Gives the world its storage, zeroed at start except for nothingToEvict.
 */
#include "world/world.h"

World world;
