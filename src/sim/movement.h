// Object movement: one tick of motion from an object's command bits, in sub-steps that
// keep it between floor and ceiling, carry it through openings, open floors and open
// ceilings, push it off solid walls, share pushes with movable walls and other objects
// by mass, and report every contact as a message.
#pragma once

#include "world/records.h"

// Analog controls beside an object's command bits, for one tick: a turn in Angle units
// (applied at once, as far as a half turn), and forward and sideways speeds as fractions
// of the object's top speeds (-1 to 1 in Fixed; positive forward and to the left), reached
// with its own acceleration. All 0: the command bits alone move it, exactly as without.
struct AnalogControls {
    std::int32_t turn = 0;
    Fixed forward = 0;
    Fixed side = 0;
};
// The player's analog controls for the next tick, set with its command bits by the
// shell's controls (all 0 in the classic preset) and read by the player's behaviour.
extern AnalogControls playerAnalog;

// One tick of motion for the object (deletes it when its controls carry CMD_REMOVE).
void MoveObject(Object* object, const AnalogControls& analog = {});

// Moves a point, or the group of points linked to it, by (dx, dy). A point that rides a
// track moves its group one position along the track instead (see PushPointTracks).
void MovePoint(Point* point, Fixed dx, Fixed dy);

// Hands the push (pushX, pushY) to a movable wall's points and leaves in it the part the
// wall did not take. (contactX, contactY) is where the push meets the wall's line (the foot
// of the perpendicular from the pushing object), in zone coordinates; a wall on tracks
// uses it to weigh how far each end moved. Returns what the push did to the wall.
enum class WallPushed { Still, Moved, Stopped };  // Stopped: it moved short of the push, against a wall
WallPushed PushWallPoints(Point* start, Point* end, Fixed contactX, Fixed contactY, Fixed& pushX, Fixed& pushY);

// Whether (x, y) lies within the region's walls: the nearest of them that a ray toward
// growing x crosses turns the region's side to the point (the region search's rule).
bool RegionHoldsPoint(const Region* region, Fixed x, Fixed y);

// A region next to `from` (or next to one of its neighbours) that holds (x, y) and that
// the object could pass into through openings it fits; null if there is none.
Region* NeighbourReached(const Object* object, Region* from, Fixed x, Fixed y);

// Whether the path from (x0, y0) to (x1, y1) at height z crosses a wall the object could
// not pass: one without passage, or an opening it does not fit (a closed door). Only walls
// with a region on either side that spans z are in the way.
bool PathCrossesSolidWall(const Object* object, Fixed x0, Fixed y0, Fixed x1, Fixed y1, Fixed z);
