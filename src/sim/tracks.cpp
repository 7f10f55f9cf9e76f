/*
 * Moves linked groups of points along their tracks' tables of offsets. A tracked point's x and y
 * already include the offset of its current step, and its home position is not stored, so each
 * change of step takes the old offset off, changes trackStep and puts the new offset on.
 * StartPointTracks sets the moving flag and the timer that StepPointTracks runs down; the step
 * number then only rises, through 0 .. last on the way out and -last .. 0 on the way back.
 * NextTrackPosition foretells that step without taking it, while PushPointTracks moves a group
 * regardless of flag and timer.
 */
#include "sim/tracks.h"

#include <algorithm>

#include "base/fatal.h"
#include "base/wrap.h"
#include "world/frametime.h"
#include "world/memory.h"

namespace {

// Positions a track really has: stepCount within 1 .. TRACK_MAX_STEPS.
std::int32_t TrackLength(const Track& track) { return std::clamp<std::int32_t>(track.stepCount, 1, TRACK_MAX_STEPS); }

// The offset index of a step number, kept inside the track whatever the step number.
std::int32_t OffsetIndex(const Track& track, std::int32_t step) {
    // With 4 positions, steps -2 and 2 both give index 2, and an out-of-range step 7 gives 3.
    const std::int32_t index = step < 0 ? -step : step;
    return std::min(index, TrackLength(track) - 1);
}

// Leaves the home position in x and y. It reads trackStep, so it must run before the step changes,
// and ApplyOffset after.
void RemoveOffset(Point* p) {
    const std::int32_t i = OffsetIndex(*p->track, p->trackStep);
    p->x = FixSub(p->x, IntToFixed(p->track->stepDx[i]));
    p->y = FixSub(p->y, IntToFixed(p->track->stepDy[i]));
}

void ApplyOffset(Point* p) {
    const std::int32_t i = OffsetIndex(*p->track, p->trackStep);
    p->x = FixAdd(p->x, IntToFixed(p->track->stepDx[i]));
    p->y = FixAdd(p->y, IntToFixed(p->track->stepDy[i]));
}

// Moves a tracked point to another step number, keeping its home position.
void SetTrackStep(Point* p, std::int32_t step) {
    const std::int32_t last = TrackLength(*p->track) - 1;
    RemoveOffset(p);
    // Clamped to this point's own track: step -5 on a track of 4 positions becomes -3.
    p->trackStep = static_cast<std::int16_t>(std::clamp(step, -last, last));
    ApplyOffset(p);
}

// Squared distance, in 1/256 units, from a step's offset to a target offset (Fixed).
std::int64_t DistanceToTarget(const Track& track, std::int32_t step, std::int64_t tx, std::int64_t ty) {
    const std::int32_t i = OffsetIndex(track, step);
    // Offsets are whole units, so they are shifted up to Fixed first; dropping 8 bits again keeps
    // the squares well within 64 bits.
    const std::int64_t ex = ((static_cast<std::int64_t>(track.stepDx[i]) << 16) - tx) >> 8;
    const std::int64_t ey = ((static_cast<std::int64_t>(track.stepDy[i]) << 16) - ty) >> 8;
    return ex * ex + ey * ey;
}

}  // namespace

std::int32_t PointGroupVisitLimit() { return std::max<std::int32_t>(world.points.count, 1); }

void StartPointTracks(Point* point, std::int32_t mode) {
    ForEachPointInGroup(point, [mode](Point* p) {
        if (!p->track) FatalError(ERR_CRASH);
        const std::int32_t last = TrackLength(*p->track) - 1;
        p->flags |= POINT_MOVING;
        RemoveOffset(p);
        p->stepTimer = p->track->stepTime;
        // In mode 0 a point at the far end, step 3 of 4 positions, becomes -3: the same offset,
        // but now counting up to 0. Elsewhere it keeps its step.
        if (mode == 1)
            p->trackStep = 0;
        else if (mode == 2)
            p->trackStep = static_cast<std::int16_t>(-last);
        else if (p->trackStep >= last)
            p->trackStep = static_cast<std::int16_t>(-last);
        ApplyOffset(p);
    });
}

std::int32_t StepPointTracks(Point* point) {
    std::int32_t result = 0;
    ForEachPointInGroup(point, [&result](Point* p) {
        if (!p->track) FatalError(ERR_CRASH);
        if (!(p->flags & POINT_MOVING)) return;
        p->stepTimer =
            Saturate(std::int64_t{p->stepTimer} - frameTime.tu);  // a negative step time runs down no further
        if (p->stepTimer > 0) return;
        const std::int32_t last = TrackLength(*p->track) - 1;
        RemoveOffset(p);
        // The timer restarts in full and the overshoot is dropped, so a call moves a point by one
        // step at most, however long the frame.
        p->stepTimer = p->track->stepTime;
        std::int32_t step = std::max(p->trackStep + 1, -last);
        // The far end is tested first, so a track of one position, where both ends are step 0,
        // reports 2.
        if (step >= last) {
            step = last;
            p->flags &= ~POINT_MOVING;
            result = 2;
        } else if (step == 0) {
            p->flags &= ~POINT_MOVING;
            result = 1;
        }
        p->trackStep = static_cast<std::int16_t>(step);
        ApplyOffset(p);
    });
    return result;
}

bool ReversePointTracks(Point* point) {
    bool travelling = false;
    ForEachPointInGroup(point, [&travelling](Point* p) {
        if (!p->track || !(p->flags & POINT_MOVING)) return;
        const std::int32_t last = TrackLength(*p->track) - 1;
        // Negating 0 would send the point out again, and negating -last would put it at the far
        // end still marked as moving, so both stop here.
        if (p->trackStep == 0 || p->trackStep <= -last) {
            p->flags &= ~POINT_MOVING;
            return;
        }
        RemoveOffset(p);
        // With last = 3, step 2 becomes -2; the next step is -1, one position back.
        p->trackStep = static_cast<std::int16_t>(std::clamp(-std::int32_t{p->trackStep}, -last, last));
        ApplyOffset(p);
        p->stepTimer = p->track->stepTime;
        travelling = true;
    });
    return travelling;
}

bool NextTrackPosition(const Point* p, Fixed& x, Fixed& y) {
    x = p->x;
    y = p->y;
    // Uses the same frame time and the same test as StepPointTracks, so the answer holds for a
    // step taken in this tick, before the timer is changed.
    if (!p->track || !(p->flags & POINT_MOVING) || p->stepTimer - std::int64_t{frameTime.tu} > 0) return false;
    const std::int32_t last = TrackLength(*p->track) - 1;
    const std::int32_t step = std::min(std::max(p->trackStep + 1, -last), last);
    const std::int32_t from = OffsetIndex(*p->track, p->trackStep), to = OffsetIndex(*p->track, step);
    x = FixAdd(FixSub(p->x, IntToFixed(p->track->stepDx[from])), IntToFixed(p->track->stepDx[to]));
    y = FixAdd(FixSub(p->y, IntToFixed(p->track->stepDy[from])), IntToFixed(p->track->stepDy[to]));
    return true;
}

bool PushPointTracks(Point* point, Fixed dx, Fixed dy) {
    if (!point || !point->track) return false;
    const Track& track = *point->track;
    const std::int32_t last = TrackLength(track) - 1;
    const std::int32_t step = point->trackStep;
    const std::int32_t here = OffsetIndex(track, step);
    // The target is an offset from home, like the table's entries, and is summed in 64 bits so
    // that a large push cannot overflow.
    const std::int64_t tx = (static_cast<std::int64_t>(track.stepDx[here]) << 16) + dx;
    const std::int64_t ty = (static_cast<std::int64_t>(track.stepDy[here]) << 16) + dy;

    // The neighbouring step nearer to the target; the next one on a tie.
    std::int32_t chosen = step;
    std::int64_t chosenDistance = -1;
    // The next step comes first and only a strictly smaller distance replaces it. From step 0 both
    // 1 and -1 use index 1, so the tie goes to 1, outward.
    for (const std::int32_t candidate : {step + 1, step - 1}) {
        if (candidate > last || candidate < -last) continue;
        const std::int64_t d = DistanceToTarget(track, candidate, tx, ty);
        if (chosenDistance < 0 || d < chosenDistance) {
            chosen = candidate;
            chosenDistance = d;
        }
    }
    // Neither neighbour exists on a track of one position.
    if (chosenDistance < 0) return false;
    // A group moves only with the push: not for a push of nothing, across the track, or
    // toward a neighbour that lies against it.
    const std::int32_t to = OffsetIndex(track, chosen);
    // Dot product of the offset change and the push. For a change of (16, 0), a push of 2 units in
    // x gives 16 * 512 = 8192 and moves; a push along y gives 0 and does not.
    const std::int64_t along = (std::int64_t{track.stepDx[to]} - track.stepDx[here]) * (std::int64_t{dx} >> 8) +
                               (std::int64_t{track.stepDy[to]} - track.stepDy[here]) * (std::int64_t{dy} >> 8);
    if (along <= 0) return false;

    // The pushed point alone decides; the others follow its step number, whatever their own
    // offsets are.
    ForEachPointInGroup(point, [chosen](Point* p) {
        if (p->track) SetTrackStep(p, chosen);
    });
    return true;
}
