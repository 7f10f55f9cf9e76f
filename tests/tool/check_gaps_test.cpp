// Content that check once passed but that ends the game: see-through walls stacked deep
// enough to fill the masked-column queue (warned), a projectile explosion that never ends
// (a problem), and a track door moving a point without a track (a problem for check, and
// refused by the loader).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tool/check_resources.h"
#include "tool/handmade.h"
#include "tool/palette_maker.h"
#include "zavtool/texture_file.h"
#include "zavtool/texture_source.h"
#include "zavtool/zone_check.h"
#include "zavtool/zone_source.h"

namespace {

ArchiveContents Resources() {
    ArchiveContents a = CheckResources();
    return a;
}

const HandlerNames HANDLERS = {"OPLAY", "WTDOR2", "VDEF"};

// Regions side by side along x, 32 units wide and 2048 deep; the first `seeThrough` edges
// between them translucent walls with a middle picture.
std::string Row(int regions, int seeThrough) {
    std::string text =
        "[zone]\npalette = \"PAL\"\nskyTexture = \"SKY\"\nmotion = { forward = 600, side = 600, vertical = 800, turn = 1800 }\n";
    for (int i = 0; i < regions; ++i) {
        const std::string x0 = std::to_string(i * 32), x1 = std::to_string(i * 32 + 32);
        text += "[[region]]\nname = \"r" + std::to_string(i) +
                "\"\nfloorTexture = \"FLAT\"\nceilingTexture = \"FLAT\"\n"
                "wallTexture = \"WALL\"\noutline = [[" +
                x0 + ",0],[" + x0 + ",2048],[" + x1 + ",2048],[" + x1 + ",0]]\n";
        if (i < seeThrough) text += "[[region.edge]]\nindex = 2\nflags = [\"TRANSLUCENT\"]\nmiddleTexture = \"WALL\"\n";
    }
    text +=
        "[[object]]\nname = \"me\"\nposition = [16, 16]\nradius = 8\nheight = 56\nmass = 100\nhandler = \"OPLAY\"\n"
        "[[view]]\nname = \"eyes\"\nobject = \"me\"\nhandler = \"VDEF\"\n";
    return text;
}

std::vector<Finding> CheckSource(const std::string& text) {
    std::vector<Finding> findings;
    CheckZone("T.ZON", BuildZoneSource(text, "t.toml"), Resources(), HANDLERS, findings);
    return findings;
}

bool Mentions(const std::vector<Finding>& findings, const std::string& part, bool warning) {
    for (const Finding& f : findings)
        if (f.warning == warning && f.text.find(part) != std::string::npos) return true;
    return false;
}

TEST(CheckGaps, SeeThroughWallsThatCanFillTheMaskedQueueAreWarnedAbout) {
    EXPECT_TRUE(Mentions(CheckSource(Row(5, 4)), "masked-column queue", true));
    EXPECT_TRUE(Mentions(CheckSource(Row(7, 6)), "masked-column queue", true));
    // Three across a whole view queue 960 columns: room to spare.
    EXPECT_FALSE(Mentions(CheckSource(Row(5, 3)), "masked-column queue", true));
    EXPECT_FALSE(Mentions(CheckSource(Row(5, 0)), "masked-column queue", true));
}

TEST(CheckGaps, AnExplosionThatNeverEndsIsAProblem) {
    const std::string text = std::string(ZAV_SOURCE_DIR) + "/content/textures/shoot.toml";
    std::ifstream in(text);
    std::stringstream s;
    s << in.rdbuf();
    const std::string sound = s.str();
    ASSERT_NE(sound.find("next = \"smoke\""), std::string::npos);
    {
        ArchiveContents archive = Resources();
        archive.entries["SHOOT.TEX"] = WriteTexFile(BuildTextureSource(sound, "shoot.toml"));
        std::vector<Finding> findings;
        CheckResources(archive, findings);
        EXPECT_FALSE(Mentions(findings, "explosion", false));
    }
    // The last step names the first explosion step instead of itself.
    std::string looping = sound;
    const std::size_t smoke = looping.find("[[step]]\nname = \"smoke\"");
    ASSERT_NE(smoke, std::string::npos);
    const std::size_t next = looping.find("next = ", smoke);
    ASSERT_NE(next, std::string::npos);
    looping.replace(next, looping.find('\n', next) - next, "next = \"flash\"");
    ArchiveContents archive = Resources();
    archive.entries["SHOOT.TEX"] = WriteTexFile(BuildTextureSource(looping, "shoot.toml"));
    std::vector<Finding> findings;
    CheckResources(archive, findings);
    EXPECT_TRUE(Mentions(findings, "the explosion never reaches a step that names itself", false));
}

}  // namespace
