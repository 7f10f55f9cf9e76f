// The demo's 256 colours: colour 0 is reserved for transparency, the rest are ramps
// from dark to bright, one per material, so that the computed shading maps stay in hue.
#pragma once
#include <array>
#include <cstdint>

#include "artgen/canvas.h"

namespace artgen {

struct Rgb {
    std::uint8_t r, g, b;  // 6-bit, 0..63
};

constexpr Ramp GREY{1, 16};
constexpr Ramp BRICK{17, 16};
constexpr Ramp STONE{33, 16};
constexpr Ramp METAL{49, 16};
constexpr Ramp WOOD{65, 16};
constexpr Ramp GRASS{81, 16};
constexpr Ramp WATER{97, 16};
constexpr Ramp LAVA{113, 16};
constexpr Ramp SKIN{129, 16};
constexpr Ramp CREATURE{145, 16};
constexpr Ramp SKY{161, 16};
constexpr Ramp GOLD{177, 16};
constexpr Ramp GLOW{193, 16};
constexpr Ramp HILLS{209, 16};
constexpr Ramp RED{225, 16};

// Single colours for the interface.
constexpr std::uint8_t WHITE = 241;
constexpr std::uint8_t UI_PANEL = 242;      // help screen background
constexpr std::uint8_t UI_PANEL_LIT = 243;  // lighter stripe of the panel
constexpr std::uint8_t UI_BORDER = 244;
constexpr std::uint8_t UI_TEXT = 245;   // key names
constexpr std::uint8_t UI_TEXT2 = 246;  // descriptions
constexpr std::uint8_t UI_TITLE = 248;
// The trigger panels' own colours: their shading maps darken them to at most
// SWITCH_DARKEST of the way, so that a panel pulsing its light never turns black.
constexpr std::uint8_t SW_PLATE = 249;     // the plate
constexpr std::uint8_t SW_EDGE = 250;      // its lit rim and the lever
constexpr std::uint8_t SW_LAMP_ON = 251;   // the lamp, lit (green)
constexpr std::uint8_t SW_LAMP_OFF = 252;  // the lamp, dark (amber)
constexpr std::uint8_t SW_SHADOW = 247;    // the plate's shadowed rim and screws
constexpr std::uint8_t SWITCH_COLOURS[] = {SW_PLATE, SW_EDGE, SW_LAMP_ON, SW_LAMP_OFF, SW_SHADOW};
constexpr int SWITCH_DARKEST = 12;  // of 31 shade steps
constexpr std::uint8_t LAMP = 253;  // the whitest yellow, for lamps
constexpr std::uint8_t DEEP = 254;  // near black (also the help screen's text shadow)
// 255 is never drawn: the renderer's test build fills views with it to find pixels
// nothing wrote.
constexpr std::uint8_t UNUSED = 255;

// The whole palette; every colour distinct from every other.
std::array<Rgb, 256> BuildPalette();

}  // namespace artgen
