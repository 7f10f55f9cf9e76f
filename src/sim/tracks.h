// Point tracks: points that travel in groups along short paths of offsets from their
// home position, one position per step time. The step number's sign is the direction
// of travel; the offset used is always the one at |step|.
#pragma once
#include <cstdint>

#include "world/records.h"

// Starts every point of the point's group. Mode 0 toggles (forward from the start,
// back from the far end, otherwise on in its direction); 1 forward from the start;
// 2 backward from the far end. A point without a track is fatal (ERR_CRASH).
void StartPointTracks(Point* point, std::int32_t mode);

// Advances every travelling point of the group by the frame's time. Returns 0, or 2
// when a point reached the far end, 1 when a point came back to the start (the last
// point walked decides). A point without a track is fatal (ERR_CRASH).
std::int32_t StepPointTracks(Point* point);

// Turns every travelling point of the group back the way it came, from where it is: a
// point on its way out (step s > 0) goes back (-s), one on its way back (s < 0) out again
// (-s), with its step timer restarted; the offset stays the same. A travelling point that
// has not left its end yet (s = 0, or s = -(c - 1)) stops there. Returns whether a point of
// the group still travels. Points without a track are left alone.
bool ReversePointTracks(Point* point);

// Where the point will be after the next StepPointTracks of its group: its next step's
// position if it travels and its step falls due in this tick (returns true), otherwise
// where it is (returns false).
bool NextTrackPosition(const Point* point, Fixed& x, Fixed& y);

// Moves the group one position along its tracks toward the point's current offset plus
// (dx, dy): to the neighbouring step nearer to that target (the next one on a tie), and
// only if that step lies in the direction of the push. Every tracked point of the group
// takes the new step number (within its own track). Returns whether the group moved.
bool PushPointTracks(Point* point, Fixed dx, Fixed dy);

// Visits the points of a group: from `first` along nextLinked until a null link or the
// return to `first`. A chain that loops back to some other point is cut after as many
// visits as there are points, so a malformed group cannot hang the engine.
template <typename Visit>
void ForEachPointInGroup(Point* first, Visit&& visit);

std::int32_t PointGroupVisitLimit();

template <typename Visit>
void ForEachPointInGroup(Point* first, Visit&& visit) {
    if (!first) return;
    std::int32_t left = PointGroupVisitLimit();
    Point* p = first;
    do {
        Point* next = p->nextLinked;
        visit(p);
        p = next;
    } while (p && p != first && --left > 0);
}
