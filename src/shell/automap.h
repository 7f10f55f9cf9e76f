// The automap: the zone seen from above, drawn over the view (after the frame's hash is
// taken) at the screen's own resolution: the walls of the regions the player has seen,
// doors and lifts in their own colours, the player's position and heading. It follows the
// player, north (+y) up; its zoom keys step the scale while it is shown. The automap
// action toggles it (F4 in the classic preset, Tab in the modern one).
//
// A region is seen once the player's view has visited it in a frame drawn (the region the
// player stands in and every region seen through an opening). The seen bits are forgotten
// when a zone loads (shell/level's count of loads).
#pragma once
#include <cstdint>
#include <vector>

#include "world/records.h"

// The automap's keys as the frame has them: toggle (once per press) and, while shown, zoom.
void PollAutomapKeys();
bool AutomapShown();
void ShowAutomap(bool shown);
// Hidden, at the first zoom, nothing seen: as a run starts, whatever a run before it left.
void ResetAutomap();
// Adds the regions the player's view visited in the frame just drawn to those seen.
void NoteSeenRegions();
bool RegionSeen(const Region* region);
void ForgetSeenRegions();
// The seen bits by region index (world.regions order), for a saved game; and their return.
std::vector<std::uint8_t> SeenRegionBits();
void SetSeenRegionBits(const std::vector<std::uint8_t>& bits);
// The scale: screen pixels per 64 world units at -res 1 (times the screen's scale).
std::int32_t AutomapZoom();
// Draws the automap over the screen when shown (begins the overlay).
void DrawAutomap();
