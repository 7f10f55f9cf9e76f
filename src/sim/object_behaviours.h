// The player's shots: projectiles created by the "OPLAY" behaviour.
#pragma once
#include <cstdint>

#include "world/records.h"

// Creates, places, links and binds one "OPROJ" projectile ahead of the shooter, along the
// shooter's heading turned by angleOffset, launched upward in proportion to pitch.
// Returns null, creating nothing, when the spawn point lies in no region (a shot fired
// from against an outer wall) or only within a region that cannot hold it (a closed door).
Object* SpawnProjectile(Object* shooter, Angle angleOffset, std::int16_t pitch);
