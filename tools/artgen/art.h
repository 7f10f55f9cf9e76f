// Every picture the demo needs, grouped by kind. Each group returns its pictures under
// their archive names; the generator's main writes them to content/pictures/.
#pragma once
#include <string>
#include <vector>

#include "artgen/canvas.h"

namespace artgen {

struct Art {
    std::string name;  // archive name, at most 8 characters
    Canvas canvas;
    bool placed;  // the origin matters (sprites and overlays)
};

std::vector<Art> WallArt();     // walls: 64 wide, 64 or 128 tall
std::vector<Art> FlatArt();     // floors and ceilings: 64 x 64
std::vector<Art> SkyArt();      // the sky panorama and the full-screen backdrop
std::vector<Art> SpriteArt();   // the creature, the crystal, the projectile and its explosion
std::vector<Art> OverlayArt();  // the gun, the help screen and the logo
std::vector<Art> DetailArt();   // trims, risers, treads, pillars, the panels' switch, the screen bezel, props

}  // namespace artgen
