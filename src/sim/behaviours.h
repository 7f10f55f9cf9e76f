// The seventeen built-in behaviours, bound to records by name (see RegisterBehaviours).
// Each takes (entity, message, extra) and assumes the kind its name's first letter says:
// O object, W wall, R region, V view.
#pragma once
#include <cstdint>

#include "world/records.h"

// Objects
std::int32_t BehaviourOPLAY(void* entity, std::uint32_t message, void* extra);
std::int32_t BehaviourOPROJ(void* entity, std::uint32_t message, void* extra);
std::int32_t BehaviourOWALK(void* entity, std::uint32_t message, void* extra);
std::int32_t BehaviourOTWALK(void* entity, std::uint32_t message, void* extra);
// Walls
std::int32_t BehaviourWTXVER(void* entity, std::uint32_t message, void* extra);
std::int32_t BehaviourWTAGLI(void* entity, std::uint32_t message, void* extra);
std::int32_t BehaviourWMTXV(void* entity, std::uint32_t message, void* extra);
std::int32_t BehaviourWANIM(void* entity, std::uint32_t message, void* extra);
std::int32_t BehaviourWLEN(void* entity, std::uint32_t message, void* extra);
std::int32_t BehaviourWTDOR2(void* entity, std::uint32_t message, void* extra);
// Regions
std::int32_t BehaviourRANIM(void* entity, std::uint32_t message, void* extra);
std::int32_t BehaviourRCTXV(void* entity, std::uint32_t message, void* extra);
std::int32_t BehaviourRFUP1(void* entity, std::uint32_t message, void* extra);
std::int32_t BehaviourRTCDOR1(void* entity, std::uint32_t message, void* extra);
std::int32_t BehaviourRTDOR2(void* entity, std::uint32_t message, void* extra);
// Views
std::int32_t BehaviourVDEF(void* entity, std::uint32_t message, void* extra);
std::int32_t BehaviourVROT(void* entity, std::uint32_t message, void* extra);

// The game's own, beside them (sim/game_behaviours.cpp): a pickup, a walker that answers
// a shot, an exit and a gate.
std::int32_t BehaviourOPICK(void* entity, std::uint32_t message, void* extra);
std::int32_t BehaviourOSWALK(void* entity, std::uint32_t message, void* extra);
std::int32_t BehaviourREXIT(void* entity, std::uint32_t message, void* extra);
std::int32_t BehaviourRGATE(void* entity, std::uint32_t message, void* extra);
// Whether the loaded zone's goal is met: at least one pickup collected and none left.
bool ZoneGoalMet();
// The pickups still in the loaded zone (one collected this tick counts no more).
std::int32_t PickupsLeft();

// Registers the seventeen built-in behaviours in their fixed order, then the game's own.
void RegisterBehaviours();
