// Randomly damaged entries either load or end with a fatal error; under the sanitizers
// this also shows that no damage makes a loader read or write outside its buffers.
#include <gtest/gtest.h>

#include <random>

#include "base/fatal.h"
#include "fixtures/world.h"
#include "shell/level.h"
#include "world/zone.h"

namespace {

TEST(Mutation, DamagedEntriesLoadOrFailCleanly) {
    ZoneFile zone = fixture::RoomZone();
    zone.regions[0].floorTexture = ZoneName::from("T");
    zone.walls[0].middleTexture = ZoneName::from("P");
    const fixture::TexFrameSet frames = fixture::Frames("P");
    const std::vector<std::pair<std::string, Bytes>> entries = {
        {"M.ZON", WriteZoneFile(zone)},
        {"T.TEX", fixture::TextureBytes({frames, fixture::Frames("SKY")}, {{0, 5, 1}, {1, 5, 0}})},
        {"P.PIC", fixture::PictureBytes(8, 8, -1, 3)},
        {"PAL.PAL", fixture::PaletteBytes(1, 2)},
    };
    std::mt19937 random(20261222);
    int loaded = 0, failed = 0;
    for (int round = 0; round < 400; ++round) {
        fixture::Archive archive;
        for (const auto& [name, bytes] : entries) archive.Add(name, bytes);
        const auto& [name, original] = entries[round % entries.size()];
        Bytes damaged = original;
        // The headers and first records are where the counts and indices are.
        const std::size_t span = std::min<std::size_t>(damaged.size(), 400);
        for (int n = 1 + static_cast<int>(random() % 4); n > 0; --n)
            damaged[random() % span] = static_cast<std::uint8_t>(random());
        if (random() % 8 == 0) damaged.resize(random() % damaged.size());
        archive.Add(name, damaged);
        fixture::Engine engine(archive);
        try {
            LoadZone("M.ZON");
            ++loaded;
        } catch (const FatalErrorException&) { ++failed; }
    }
    EXPECT_GT(failed, 0);
    EXPECT_GT(loaded, 0);
}

}  // namespace
