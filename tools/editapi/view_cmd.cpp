/*
 * Turns command-line text into a size, a camera pose and a pixel, then runs the editor's engine on
 * one zone source to write a PNG or print a JSON answer. Each command checks its size (and pixel)
 * first, then makes a ViewSession, which starts the engine, builds and loads the zone and stops
 * the engine when it goes out of scope. The pose is read last, since a default pose comes from the
 * loaded zone. Failures leave as ToolError: usage for bad arguments, problems for a zone that does
 * not build, load or draw.
 */
#include "editapi/view_cmd.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/printable.h"
#include "editapi/edit_json.h"
#include "zavtool/byte_io.h"
#include "zavtool/commands.h"
#include "zavtool/png_indexed.h"

namespace {

// The whole text must be one number: strtod stops at the first character it cannot use, so "12a"
// ends on the a and is refused. *value may be overwritten even when the result is false.
bool ParseNumber(const std::string& text, double* value) {
    // strtod on empty text would leave end on the terminating zero, and the test below would
    // accept it as 0.
    if (text.empty()) return false;
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    return end && *end == '\0';
}

// Empty parts are kept, so n separators give n + 1 parts: "1,2,,90" gives four with the third
// empty, which ParsePose reads as the floor.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    for (;;) {
        const std::size_t next = text.find(separator, at);
        parts.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos) return parts;
        at = next + 1;
    }
}

bool ParseSize(const std::string& text, std::int32_t* width, std::int32_t* height) {
    const std::vector<std::string> parts = Split(text, 'x');
    double w = 0, h = 0;
    if (parts.size() != 2 || !ParseNumber(parts[0], &w) || !ParseNumber(parts[1], &h)) return false;
    // Whole numbers from 2 to 4096 pass: "320x200" is taken, "320.5x200" is not. The outputs are
    // written only on success.
    if (w < 2 || h < 2 || w > 4096 || h > 4096 || w != static_cast<std::int32_t>(w) || h != static_cast<std::int32_t>(h))
        return false;
    *width = static_cast<std::int32_t>(w);
    *height = static_cast<std::int32_t>(h);
    return true;
}

// The engine for one command, with the source built and loaded; ToolError on failure.
struct ViewSession {
    EditEngine* engine = nullptr;
    ViewSession(const std::string& source, const std::string& archive) {
        std::string error;
        engine = StartEditEngine(archive, &error);
        if (!engine) throw ToolError(TOOL_USAGE, archive + ": " + error);
        const Bytes text = ReadFileBytes(source);
        // With no slash find_last_of gives npos, and adding 1 wraps to 0, so the whole name is
        // kept. The cut is then at the first dot: "maps/DOOR3.old.toml" gives the zone name DOOR3.
        std::string stem = source.substr(source.find_last_of('/') + 1);
        stem = stem.substr(0, stem.find('.'));
        const EditBuild built = BuildEditZone(*engine, stem, std::string(text.begin(), text.end()));
        if (!built.ok) {
            std::string lines;
            for (const EditProblem& p : built.problems)
                lines += (lines.empty() ? "" : "\n") + source + ":" + std::to_string(p.line) + ": " + p.message;
            // A constructor that throws gets no destructor call, so the engine is stopped here and
            // in the load failure below.
            StopEditEngine(engine);
            throw ToolError(TOOL_PROBLEMS, lines);
        }
        if (!LoadEditZone(*engine, &error)) {
            StopEditEngine(engine);
            throw ToolError(TOOL_PROBLEMS, source + ": the engine does not load it: " + error);
        }
    }
    ~ViewSession() { StopEditEngine(engine); }
    ViewSession(const ViewSession&) = delete;
    ViewSession& operator=(const ViewSession&) = delete;

    // Empty text means the zone's player start, so the zone must already be loaded; the
    // constructor sees to that.
    EditPose Pose(const std::string& text) {
        EditPose pose;
        if (text.empty()) {
            const std::optional<EditPose> start = EditStartPose(*engine);
            if (!start) throw ToolError(TOOL_PROBLEMS, "the zone has no player: give --pose");
            return *start;
        }
        std::string error;
        if (!ParsePose(text, &pose, &error)) throw ToolError(TOOL_USAGE, "--pose " + error);
        return pose;
    }
};

}  // namespace

// Parsed into a local pose and copied out at the end, so *pose is unchanged on failure.
// "10,20,,90" gives x 10, y 20, no z, angle 90 and pitch 0.
bool ParsePose(const std::string& text, EditPose* pose, std::string* error) {
    const std::vector<std::string> parts = Split(text, ',');
    EditPose p;
    double pitch = 0;
    bool good = (parts.size() == 4 || parts.size() == 5) && ParseNumber(parts[0], &p.x) &&
                ParseNumber(parts[1], &p.y) && ParseNumber(parts[3], &p.angle) &&
                (parts.size() == 4 || ParseNumber(parts[4], &pitch));
    // z stays unset for an empty part or "floor", which the engine takes as the floor plus the eye
    // height.
    if (good && !parts[2].empty() && parts[2] != "floor") {
        double z = 0;
        good = ParseNumber(parts[2], &z);
        p.z = z;
    }
    if (!good || pitch < -127 || pitch > 128 || pitch != static_cast<std::int32_t>(pitch)) {
        *error = "\"" + text + "\" is not X,Y,Z,ANGLE[,PITCH] (Z empty or floor: the floor plus the eye height)";
        return false;
    }
    p.pitch = static_cast<std::int32_t>(pitch);
    *pose = p;
    return true;
}

void AddViewCommands(CLI::App& app) {
    struct Args {
        std::string source, archive = "ZAV.DAT", pose, size = "320x200", output, at;
        bool overlays = false;
    };
    // Static because CLI11 keeps references to these fields and fills them while parsing, after
    // this function has returned. Each command has its own set, so their defaults and values do
    // not mix.
    static Args view, pick;
    auto common = [](CLI::App* c, Args& a) {
        c->add_option("source", a.source, "zone source (SRC.toml)")->required();
        c->add_option("--archive", a.archive, "the archive its textures and pictures come from (ZAV.DAT)");
        c->add_option("--pose", a.pose, "X,Y,Z,ANGLE[,PITCH] (Z empty: the floor plus the eye height; default: the start)");
        c->add_option("--size", a.size, "WxH of the view (default 320x200)");
    };
    CLI::App* v = app.add_subcommand("view", "Draw a zone source from a camera pose, as the game draws it");
    common(v, view);
    v->add_option("-o", view.output, "the PNG to write")->required();
    v->add_flag("--overlays", view.overlays, "draw the player view's overlays (the gun) too");
    v->callback([] {
        std::int32_t w = 0, h = 0;
        if (!ParseSize(view.size, &w, &h)) throw ToolError(TOOL_USAGE, "--size \"" + view.size + "\" is not WxH (2 to 4096)");
        ViewSession s(view.source, view.archive);
        const EditPose pose = s.Pose(view.pose);
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
        if (!DrawEditView(*s.engine, pose, w, h, rgba.data(), EditDrawOptions{view.overlays}))
            throw ToolError(TOOL_PROBLEMS, "the view cannot be drawn");
        std::vector<std::uint8_t> rgb;
        rgb.reserve(rgba.size() / 4 * 3);
        // The PNG has no alpha, so every fourth byte is dropped: a 320x200 view goes from 256000
        // bytes to 192000.
        for (std::size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
        WriteFileBytes(view.output, WriteRgbPng(w, h, rgb));
        // Reached only when nothing above has thrown, so success is reported after the file is
        // written.
        toolStatus = TOOL_OK;
    });
    CLI::App* p = app.add_subcommand("pick", "Say what lies under a pixel of a zone source's view, as JSON");
    common(p, pick);
    p->add_option("--at", pick.at, "PX,PY: the pixel")->required();
    p->callback([] {
        std::int32_t w = 0, h = 0;
        if (!ParseSize(pick.size, &w, &h)) throw ToolError(TOOL_USAGE, "--size \"" + pick.size + "\" is not WxH (2 to 4096)");
        const std::vector<std::string> at = Split(pick.at, ',');
        double px = 0, py = 0;
        if (at.size() != 2 || !ParseNumber(at[0], &px) || !ParseNumber(at[1], &py))
            throw ToolError(TOOL_USAGE, "--at \"" + pick.at + "\" is not PX,PY");
        ViewSession s(pick.source, pick.archive);
        const EditPose pose = s.Pose(pick.pose);
        const EditPick found =
            PickEditView(*s.engine, pose, w, h, static_cast<std::int32_t>(px), static_cast<std::int32_t>(py));
        std::printf("%s\n", PrintableText(PickJson(found)).c_str());
        toolStatus = TOOL_OK;
    });
}
