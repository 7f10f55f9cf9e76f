// What happened in the world during one tick, as data. The simulation records events as it
// steps; after the tick the frame function hands the queue to whoever listens (sound,
// autosave, tests) and clears it. Recording an event changes no state the simulation
// reads, so a run with listeners and one without step the same world.
#pragma once
#include <cstdint>
#include <vector>

#include "base/fixed.h"

enum class EventKind : std::uint8_t {
    DoorStart,     // a door begins to open or close (value: 1 opening, 0 closing)
    DoorStop,      // a door comes to rest (value: 1 open, 0 closed)
    LiftStart,     // a lift begins to move (value: 1 up, 0 down)
    LiftStop,      // a lift comes to rest
    WallStart,     // a moving wall begins to move
    WallStop,      // a moving wall comes to rest
    PanelTrigger,  // a panel was triggered (value: the tag it triggers)
    Shot,          // a projectile was fired (entity: the shooter)
    Explosion,     // a projectile or object exploded
    Hit,           // a projectile hit a wall, floor, ceiling or object
    Teleport,      // an object was moved to another place at once
    ZoneChange,    // the player entered another zone
    EnterRegion,   // an object entered a region (value: the region's index)
    Step,          // a walker's step
    Land,          // the player landed after a fall (value: the fall speed, Fixed)
    Pickup,        // the player collected something (value: the count so far)
    Count
};

enum class EntityKind : std::uint8_t { None, Region, Wall, Object, View, Zone };

struct WorldEvent {
    EventKind kind;
    EntityKind entityKind;
    std::int32_t entity;  // the entity's index in its table when the event happened; -1: none
    Fixed x, y, z;        // where it happened, in world units (z: height)
    std::int32_t value;   // what the kind says above; 0 otherwise
};

// The current tick's events, in the order they happened.
void RecordEvent(const WorldEvent& event);
const std::vector<WorldEvent>& TickEvents();
void ClearTickEvents();
