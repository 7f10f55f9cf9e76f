// The editor's engine API: the engine started for editing one zone, built from a source
// held in memory with the data tool's own zone builder and checked with its own rules,
// loaded in place (no files written), drawn from a free camera pose (no carrier object
// in the zone) and picked under a pixel through the renderer's probe. The page's editor
// drives it through zavedit.wasm (web/edit_main.cpp); `zavtool view` and `zavtool pick`
// and the tests drive it natively.
//
// One EditEngine at a time in a process: the engine's world is one per process.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A camera pose in zone units, as the F5 readout and -warp show them: x, y the plan
// position; z the eye's height above the zone's zero, or none for the floor under (x, y)
// plus the player's eye height; angle in degrees, 0 along +x, counter-clockwise; pitch in
// the engine's look units (-127 to 128, 0 ahead, positive looks up).
struct EditPose {
    double x = 0, y = 0;
    std::optional<double> z;
    double angle = 0;
    std::int32_t pitch = 0;
};

// One finding of a build or a check, as zavtool prints it: the source line (0 when the
// record has none), the record's name as the source names it ("" for the zone as a
// whole), the message, and "error" or "warning".
struct EditProblem {
    long line = 0;
    std::string name;
    std::string message;
    std::string level = "error";
};

struct EditBuild {
    bool ok = false;
    std::vector<EditProblem> problems;
    double ms = 0;  // the build's time (parse, build, the engine's refusals checked)
};

// What lies under one pixel of a view. kind: "none", "sky", "floor", "ceiling", "wall"
// or "object". part (walls): "upper", "middle" or "lower". Record numbers are those of
// the built zone (-1: none); names as the source names them ("" when the record has
// none: an outline's wall is then named by its region and edge).
struct EditPick {
    std::string kind = "none";
    std::int32_t region = -1;
    std::int32_t wall = -1;
    std::string part;
    std::int32_t object = -1;
    std::string regionName, wallName, objectName;
    std::string wallRegion;  // an outline's wall: the region whose outline made it, and the edge
    std::int32_t wallEdge = -1;
    double depth = 0;  // the surface's distance along the view's axis, in zone units (0: none, the sky)
};

struct EditDrawOptions {
    bool overlays = false;  // the view's own overlays (the player's gun) over the world
};

struct EditEngine;

// Starts the engine on the archive (palette, textures, pictures, behaviours, maths
// tables); null with *error when the archive does not open or the engine cannot start.
EditEngine* StartEditEngine(const std::string& archivePath, std::string* error = nullptr);
void StopEditEngine(EditEngine* engine);

// Builds the zone `zoneName` ("ZAV", "DOOR3.ZON") from its TOML text with the tool's zone
// builder, refusing what the engine's loader refuses as `zavtool build` does; the built
// zone waits for LoadEditZone. The zone loaded stays as it was whatever the build gives.
EditBuild BuildEditZone(EditEngine& engine, const std::string& zoneName, const std::string& toml);
// The zone last built, loaded in place of the one loaded (from memory). False (with
// *error, the engine's own words) when nothing was built or the engine refuses it; the
// zone loaded before then stays loaded.
bool LoadEditZone(EditEngine& engine, std::string* error = nullptr);
// The bytes of the zone last built, as `zavtool zone build` writes them (empty: none).
const std::vector<std::uint8_t>& EditZoneBytes(const EditEngine& engine);
// The entry name of the zone loaded ("ZAV.ZON"), "" when none.
std::string EditZoneLoaded(const EditEngine& engine);

// Draws the loaded zone from the pose into rgba (width x height x 4 bytes), the same
// pixels the game draws from that pose at that size; a pose in no region draws the
// backdrop colour. False when no zone is loaded or the size is out of range.
bool DrawEditView(EditEngine& engine, const EditPose& pose, std::int32_t width, std::int32_t height,
                  std::uint8_t* rgba, const EditDrawOptions& options = {});
// The same view's palette indices (width x height bytes).
bool DrawEditViewIndexed(EditEngine& engine, const EditPose& pose, std::int32_t width, std::int32_t height,
                         std::uint8_t* indices, const EditDrawOptions& options = {});
// What lies under pixel (px, py) of that view.
EditPick PickEditView(EditEngine& engine, const EditPose& pose, std::int32_t width, std::int32_t height,
                      std::int32_t px, std::int32_t py);
// The pose of the zone's player (the start once loaded); none when it has no player.
std::optional<EditPose> EditStartPose(EditEngine& engine);

// The world's clock held and let go again: paused, the zone's behaviours do not tick.
void PauseEdit(EditEngine& engine);
void ResumeEdit(EditEngine& engine);
bool EditPaused(const EditEngine& engine);
// One tick of the loaded zone's world (when not paused), for a page that animates it.
void TickEdit(EditEngine& engine);

// Play from the pose: the zone's player put there (false when no region holds it or the
// zone has no player) and the world running. Each EditPlayFrame then gives the player the
// commands (the CMD_* bits of world/records.h: the page's keys), ticks the world once and
// draws the player's view with its overlays; StopEditPlay pauses and gives the player's
// pose, for the editor's camera to go on from.
bool PlayEditFrom(EditEngine& engine, const EditPose& pose);
bool EditPlayFrame(EditEngine& engine, std::uint32_t commands, std::int32_t width, std::int32_t height,
                   std::uint8_t* rgba);
std::optional<EditPose> StopEditPlay(EditEngine& engine);
bool EditPlaying(const EditEngine& engine);

// Check's findings for the zone's source: the build's errors, else every rule
// `zavtool check` applies to the built zone (warnings too). Leaves the loaded and the
// last built zone as they are.
std::vector<EditProblem> CheckEditZone(EditEngine& engine, const std::string& zoneName, const std::string& toml);

// The names a zone's texture keys may give: the archive's textures, and its pictures
// that no texture is named after (still textures); the size of the first picture. And a
// texture's thumbnail, in the palette of the zone loaded (before any, the archive's own
// when it has one alone).
struct EditTexture {
    std::string name;
    std::int32_t width = 0, height = 0;
    bool still = false;  // a picture, not a texture entry
};
std::vector<EditTexture> EditTextures(EditEngine& engine);
// The texture's first picture scaled to fit size x size, as RGBA (size x size x 4,
// transparent around and in its holes). False when no such texture.
bool EditThumbnail(EditEngine& engine, const std::string& name, std::int32_t size, std::uint8_t* rgba);
