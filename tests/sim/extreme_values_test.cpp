// Zones that build, with fields at the ends of their ranges, played for frames with the
// keys that use them: no signed arithmetic overflows (the sanitizer build aborts on one),
// whatever the zone motion, track times and steps, shade distances, lift and door heights
// and the maths tables hold. Each case is the demo zone with one source value changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

#include "archive/archive.h"
#include "archive/maintenance.h"
#include "base/fatal.h"
#include "fixtures/scratch.h"
#include "platform/backend.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "render/views.h"
#include "shell/controls.h"
#include "shell/engine.h"
#include "shell/level.h"
#include "shell/program.h"
#include "shell/timing.h"
#include "world/memory.h"
#include "world/messages.h"
#include "world/zone.h"
#include "zavtool/zone_file.h"
#include "zavtool/zone_source.h"

namespace {

// Gives the whole source as one string, since one pattern spans two lines. A file that cannot be
// opened gives an empty string, which the test's check for a changed text then catches.
std::string ZoneSource() {
    std::ifstream in(std::string(ZAV_SOURCE_DIR) + "/content/zones/zav.toml");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Case {
    const char* what;
    const char* pattern;      // a regular expression over the source
    const char* replacement;  // what it becomes
    std::vector<std::uint8_t> keys;
    std::int32_t mathFill = 0;  // nonzero: every maths table entry holds this
};

// Runs the engine on the archive: the zone loaded, `frames` frames with the keys held and
// every wall and region triggered once.
void Play(const std::string& archive, const std::vector<std::uint8_t>& keys) {
    SetActiveBackend(OpenHeadlessBackend());
    UseVirtualTime(35);
    EngineParts parts;
    parts.openArchive = [&archive] { ASSERT_EQ(ArchiveOpen(archive.c_str()), 1); };
    parts.graphicsMode = true;
    parts.input = true;
    parts.timer = true;
    parts.engine = false;  // started below, where a fatal error is a clean end
    parts.viewSystem = false;
    EngineScope platform(std::move(parts));
    std::optional<EngineScope> engine;
    try {
        engine.emplace(EngineParts{});
        LoadZone("ZAV.ZON");
        StartFrameTiming();
        for (std::int32_t i = 0; i < world.walls.count; ++i) {
            Wall* w = world.walls.at<Wall>(i);
            if (w->handler) SendMessage(w->handler, w, MSG_TRIGGER, nullptr);
        }
        for (std::int32_t i = 0; i < world.regions.count; ++i) {
            Region* r = world.regions.at<Region>(i);
            if (r->handler) SendMessage(r->handler, r, MSG_TRIGGER, nullptr);
        }
        for (std::uint8_t k : keys) KeyboardKeyChange(k, true);
        for (int frame = 0; frame < 60; ++frame) {
            SetVirtualFrame(frame);
            ReadControls();
            AdvanceFrame();
            DrawFrame();
            DrawFpsBar();
        }
    } catch (const FatalErrorException& e) {
        // a clean end
        if (std::getenv("ZAV_TEST_VERBOSE")) std::fprintf(stderr, "%s", e.message().c_str());
    }
    for (std::uint8_t k : keys) KeyboardKeyChange(k, false);
    controls.quitRequested = 0;
    engine.reset();
}

TEST(ExtremeValues, ZonesThatBuildPlayWithoutOverflow) {
    const std::vector<std::uint8_t> walk = {KEY_UP, KEY_TAB, KEY_CTRL, KEY_LEFT};
    // In the raw patterns \n is the regular expression's escape; in the replacements it is a real
    // newline that puts back the one matched. Every match is replaced, so the radius pattern
    // changes each radius it finds. The pattern $^ with an empty replacement leaves the text as it
    // is, for the cases that change only the tables.
    const Case cases[] = {
        {"zone motion -32768", R"(motion = \{[^}]*\})",
         "motion = { forward = -32768, side = -32768, vertical = -32768, turn = -32768 }", walk},
        {"zone motion 32767", R"(motion = \{[^}]*\})",
         "motion = { forward = 32767, side = 32767, vertical = 32767, turn = 32767 }", walk},
        {"track step time -32768", R"(stepTime = 2)", "stepTime = -32768", walk},
        {"track steps spanning 65535", R"(steps = \[\[0, 0\], \[0, 4\])", "steps = [[-32768, -32768], [32767, 32767]",
         walk},
        {"shade distance -32768, nearer", R"(shadeDistance = 96)", "shadeDistance = -32768", {KEY_KPSLASH, KEY_CTRL}},
        {"shade distance 32767, farther", R"(shadeDistance = 96)", "shadeDistance = 32767", {KEY_KPSTAR, KEY_CTRL}},
        {"shade distance -32767, farther", R"(shadeDistance = 96)", "shadeDistance = -32767", {KEY_KPSTAR}},
        {"lift under the lowest ceiling", R"(ceilingHeight = 192\n)", "ceilingHeight = -32768\n", walk},
        {"lift from the highest floor", R"(floorHeight = 0\nceilingHeight = 192)",
         "floorHeight = 32767\nceilingHeight = 32767", walk},
        {"player at the highest floor", R"(floorHeight = 0\n)", "floorHeight = 32767\n", walk},
        {"shooters of the largest radius", R"(radius = [0-9]+)", "radius = 32767", walk},
        {"maths tables of INT32_MAX", "$^", "", walk, INT32_MAX},
        {"maths tables of INT32_MIN", "$^", "", walk, INT32_MIN},
    };
    ScratchDir dir;
    std::vector<ArchiveMember> demo;
    ASSERT_TRUE(ReadArchiveFile(std::string(ZAV_BINARY_DIR) + "/ZAV.DAT", demo).ok());
    const std::string source = ZoneSource();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = std::regex_replace(source, std::regex(c.pattern), c.replacement);
        // Without this, a pattern that no longer fits the source would silently play the unchanged
        // zone. The table cases are let through, as their text stays the same.
        ASSERT_TRUE(c.mathFill != 0 || text != source);
        // A fresh copy for each case keeps one case's tables from carrying over into the next.
        std::vector<ArchiveMember> members = demo;
        for (ArchiveMember& m : members) {
            if (m.name == "ZAV.ZON") m.data = WriteZoneFile(BuildZoneSource(text, "zav.toml"));
            // Writes the value into each 4-byte entry, lowest byte first: INT32_MIN, 0x80000000,
            // becomes 00 00 00 80. The member's size must be a multiple of four, or the last entry
            // would run past its end.
            if (m.name == "MATH.DAT" && c.mathFill != 0)
                for (std::size_t i = 0; i < m.data.size(); i += 4)
                    for (int b = 0; b < 4; ++b)
                        m.data[i + b] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(c.mathFill) >> (8 * b));
        }
        // Each case writes to the same path, which Play has closed again at its end.
        ASSERT_TRUE(WriteArchiveFile(dir / "ZAV.DAT", members).ok());
        Play(dir / "ZAV.DAT", c.keys);
    }
}

}  // namespace
