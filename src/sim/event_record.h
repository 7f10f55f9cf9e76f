// Recording the simulation's events (world/events.h) from the behaviours and the movement:
// the entity's table index and a place for the event, found from the records. Recording
// reads the world and writes only the tick's event queue.
#pragma once
#include <cstdint>

#include "world/events.h"
#include "world/records.h"

// At the middle of the region's outline, at its floor.
void RecordRegionEvent(EventKind kind, const Region* region, std::int32_t value = 0);
// At the middle of the wall, at the floor of its front region.
void RecordWallEvent(EventKind kind, const Wall* wall, std::int32_t value = 0);
// At the object's position and base.
void RecordObjectEvent(EventKind kind, const Object* object, std::int32_t value = 0);
