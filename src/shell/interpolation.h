// Frames between two ticks: the world as it is drawn between the last two ticks. Before
// each tick the poses the tick starts from are kept; a frame drawn at a fraction of a
// tick past them sets, for its drawing only, the cameras' positions, heights and angles,
// the objects' positions, the regions' floor and ceiling heights and the moving walls'
// points between those poses and the current ones, and puts the current ones back after.
// What steps rather than moves (animated and scrolling textures, shades, the bob) shows
// the last tick's value. A record is matched by its address while it lives; one that is
// new at the tick, or moved farther than anything moves in a tick (a teleport), is drawn
// where it is. Poses kept before the tick clock restarted (a zone load, the debug screen, a
// restored state) or forgotten (ForgetPoses) are not used: the next frame is drawn exact.
#pragma once
#include "base/fixed.h"

void KeepPosesBeforeTick();
void ForgetPoses();
// Between ApplyInterpolation and RestoreTickState the world holds the drawn poses.
void ApplyInterpolation(Fixed fraction);
void RestoreTickState();
