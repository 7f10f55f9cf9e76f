/*
 * Reads the player's place and view into a pose, and puts a pose back after checking that a region
 * holds its point. A warp starts from the current pose, replaces the parts its numbers give, and
 * hands the result to the same move that restores a pose. All of it works on the global world, so
 * a zone must be loaded.
 */
#include "shell/pose.h"

#include <algorithm>

#include "base/fatal.h"
#include "render/views.h"
#include "sim/movement.h"
#include "sim/regionsearch.h"
#include "world/memory.h"
#include "world/messages.h"
#include "world/zone.h"

PlayerPose CurrentPose() {
    PlayerPose p;
    if (!world.playerView || !world.playerView->object || !world.playerView->object->position) return p;
    const Object* o = world.playerView->object;
    p = {true, o->position->x, o->position->y, o->z, o->angle, world.playerView->angleOffset, world.playerView->pitch};
    return p;
}

bool MovePlayer(const PlayerPose& p) {
    if (!p.known || !world.playerView || !world.playerView->object || !world.playerView->object->position) return false;
    Object* o = world.playerView->object;
    Region* region = nullptr;
    try {
        region = FindRegionAt(p.x, p.y, p.z, 0);
    } catch (const FatalErrorException& e) {
        // Only the not-found code counts as a refusal; other fatal errors go on to the caller.
        if (e.code() != ERR_NOT_FOUND) throw;
        return false;
    }
    if (!region || !RegionHoldsPoint(region, p.x, p.y)) return false;
    // Every test is behind us here, so a refused move leaves the object linked where it was.
    UnlinkObject(o);
    o->position->x = p.x;
    o->position->y = p.y;
    o->z = p.z;
    o->angle = p.angle;
    LinkObject(o, region);
    world.playerView->angleOffset = p.angleOffset;
    world.playerView->pitch = p.pitch;
    ConfigureView(world.playerView);
    return true;
}

Region* LowestRegionAt(Fixed x, Fixed y, Fixed height) {
    // The regions whose floor, raised by the height, is in them at (x, y): the lowest wins.
    Region* best = nullptr;
    for (std::int32_t i = 0; i < world.regions.count; ++i) {
        Region* r = world.regions.at<Region>(i);
        const Fixed z = r->floorHeight + height;
        // A height that reaches the ceiling is out: floor 0, ceiling 128 and height 128 fail. On
        // equal floors the earlier region stays.
        if (z >= r->ceilingHeight || (best && r->floorHeight >= best->floorHeight)) continue;
        try {
            if (FindRegionAt(x, y, z, 0) == r && RegionHoldsPoint(r, x, y)) best = r;
        } catch (const FatalErrorException& e) {
            if (e.code() != ERR_NOT_FOUND) throw;
        }
    }
    return best;
}

bool WarpPlayer(const std::vector<std::int32_t>& n, std::string* error) {
    // Starting from the current pose keeps the angle offset and, without a fifth number, the
    // pitch.
    PlayerPose pose = CurrentPose();
    if (!pose.known) {
        *error = "-warp: the zone has no player";
        return false;
    }
    // The caller must pass at least three numbers.
    const Fixed x = IntToFixed(n[0]), y = IntToFixed(n[1]);
    const Fixed height = n.size() > 3 ? IntToFixed(std::max(n[3], 0)) : 0;
    Region* best = LowestRegionAt(x, y, height);
    if (!best) {
        *error = "-warp: (" + std::to_string(n[0]) + ", " + std::to_string(n[1]) + ") at height " +
                 std::to_string(n.size() > 3 ? n[3] : 0) + " lies in no region; the player starts at the zone's start";
        return false;
    }
    pose.x = x;
    pose.y = y;
    // The remainder is taken before narrowing to 16 bits: 70000 becomes 160, and -90 stays -90.
    pose.z = best->floorHeight + height;
    // Whole degrees, counter-clockwise from +x, as the zone loader reads an object's angle.
    pose.angle = static_cast<Angle>(DegreesToAngle(static_cast<std::int16_t>(n[2] % 360)));
    if (n.size() > 4) pose.pitch = static_cast<std::int16_t>(std::clamp(n[4], -127, 128));
    return MovePlayer(pose);
}
