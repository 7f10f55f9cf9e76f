// Message delivery and region membership: the seam through which the renderer, the
// loaders and the behaviours reach each other's handlers without including each other.
#pragma once
#include <cstdint>

#include "world/records.h"

// Honours the handler's mask; a null handler receives nothing.
void SendMessage(Handler* handler, void* entity, std::uint32_t message, void* argument);
// MSG_TRIGGER to every object, wall, region whose tag matches; negative tags deliver nothing.
void TriggerTag(std::int32_t tag);
// Calls every handler directly (ignoring masks): objects, walls, regions, views, zone.
void BroadcastMessage(std::uint32_t message);
void LinkObject(Object* object, Region* region);
void UnlinkObject(Object* object);
