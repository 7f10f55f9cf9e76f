// The demo's ZAV.DAT as the build makes it from content/: it checks clean, every entry
// comes back byte for byte from its dump, and the two zones hold what the demo shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "archive/maintenance.h"
#include "fixtures/scratch.h"
#include "zavtool/sound_source.h"
#include "zavtool/texture_file.h"
#include "zavtool/zone_file.h"
#include "zavtool/zone_source.h"

namespace {

// The path is fixed at build time. The fixture reads this archive in-process and the tests also
// hand the same path to the tool's commands, so both look at one file.
const std::string kArchive = std::string(ZAV_BINARY_DIR) + "/ZAV.DAT";

// Gives the text after the last dot, without the dot: "ZAV.ZON" gives "ZON". A name without a dot
// gives an empty string, which matches no kind below and so fails as unknown.
std::string Extension(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

struct DemoContent : ::testing::Test {
    // Filled anew for each test by SetUp. Entry returns pointers into this vector, so a test must
    // not change it while it holds one.
    std::vector<ArchiveMember> members;

    void SetUp() override {
        // An archive that was not built skips the test; one that exists but can't be read fails
        // it. Either way the test body does not run.
        if (!std::filesystem::exists(kArchive)) GTEST_SKIP() << "no ZAV.DAT in " << ZAV_BINARY_DIR;
        const ArchiveResult read = ReadArchiveFile(kArchive, members);
        ASSERT_TRUE(read.ok()) << read.message;
    }

    // The name must match exactly, case included. The result is null when there is no such entry,
    // so callers assert on it before they dereference it.
    const Bytes* Entry(const std::string& name) const {
        for (const ArchiveMember& m : members)
            if (m.name == name) return &m.data;
        return nullptr;
    }
};

TEST_F(DemoContent, ChecksCleanAndVerifies) {
    const RunResult check = Zavtool("check " + Quote(kArchive));
    EXPECT_EQ(check.status, 0) << check.output;
    // No warning either: the player's turn acceleration (2879 degrees a second) is the
    // most the run key doubles in full, and the zones' turn deceleration (1335) is less than
    // half of it.
    EXPECT_NE(check.output.find("2 zone(s) checked: 0 problem(s), 0 warning(s)"), std::string::npos) << check.output;
    const RunResult verify = Zavtool("dat verify " + Quote(kArchive));
    EXPECT_EQ(verify.status, 0) << verify.output;
}

// Each entry extracted, dumped to its source form and built again gives the same bytes.
TEST_F(DemoContent, EveryEntryBuildsBackFromItsDump) {
    ScratchDir dir;
    std::string names;
    // The names are gathered into one argument list so that a single extract command writes every
    // entry into the scratch directory.
    for (const ArchiveMember& m : members) {
        names += ' ';
        names += Quote(m.name);
    }
    const RunResult extract = Zavtool("dat extract " + Quote(kArchive) + names + " -o " + Quote(dir.path.string()));
    ASSERT_EQ(extract.status, 0) << extract.output;

    // The palette is itself an extracted entry, so this path is good only after the extract above
    // has succeeded.
    const std::string palette = " --palette " + Quote(dir / "ZAV.PAL");
    // For each kind: the source's extension, the dump command and the build command.
    struct Kind {
        const char* source;
        const char* dump;
        const char* build;
        std::string options;
    };
    // Only kinds that the tool can both dump and build are listed. DAT, TXT, SFX and ZSN entries
    // are handled by their own branches in the loop, which continue before this table is searched.
    const std::map<std::string, Kind> kinds = {
        {"ZON", {".toml", "zone dump", "zone build", ""}},
        {"TEX", {".toml", "tex dump", "tex build", ""}},
        {"PAL", {".toml", "pal dump", "pal build", ""}},
        {"PIC", {".png", "pic export", "pic import", palette}},
    };
    // Counts the entries by kind, so that the loop can't pass merely because a kind is absent from
    // the archive.
    std::map<std::string, int> seen;
    for (const ArchiveMember& m : members) {
        SCOPED_TRACE(m.name);
        const std::string in = dir / m.name;
        EXPECT_EQ(ReadBytes(in), m.data) << "extracted";
        const std::string kind = Extension(m.name);
        ++seen[kind];
        if (kind == "DAT") {
            // This kind has no dump: the tool generates the tables afresh and the result must
            // equal the entry.
            ASSERT_EQ(Zavtool("math -o " + Quote(dir / "math.out")).status, 0);
            EXPECT_EQ(ReadBytes(dir / "math.out"), m.data);
            continue;
        }
        if (kind == "TXT") {  // copied as is
            // The four characters dropped are the dot and the three-letter extension, which the
            // test on kind guarantees are there.
            std::string base = m.name.substr(0, m.name.size() - 4);
            for (char& c : base) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            EXPECT_EQ(ReadBytes(std::string(ZAV_SOURCE_DIR) + "/content/demos/" + base + ".txt"), m.data);
            continue;
        }
        if (kind == "SFX" || kind == "ZSN") {  // the sound's own kinds: built from their sources as they were
            std::string base = m.name.substr(0, m.name.size() - 4);
            // Sources have lower-case names: DOOR3.ZSN would be sought as
            // content/zones/door3.toml. The cast to unsigned char is needed because tolower is
            // undefined for negative values other than EOF.
            for (char& c : base) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const std::string path =
                std::string(ZAV_SOURCE_DIR) + (kind == "SFX" ? "/content/sounds/" : "/content/zones/") + base + ".toml";
            const Bytes text = ReadBytes(path);
            std::vector<std::uint8_t> built;
            if (kind == "SFX") {
                built = EffectEntryBytes(BuildSoundSource(std::string(text.begin(), text.end()), path));
            } else {
                std::vector<ZoneSound> sounds;
                // Called only for the sounds it collects on the side; the zone it returns is
                // dropped here, since ZON entries take the dump and build path below.
                BuildZoneSource(std::string(text.begin(), text.end()), path, nullptr, &sounds);
                built = ZoneSoundBytes(sounds);
            }
            EXPECT_EQ(Bytes(built.begin(), built.end()), m.data);
            continue;
        }
        const auto k = kinds.find(kind);
        ASSERT_NE(k, kinds.end()) << "an entry of an unknown kind";
        // The prefixes keep both files clear of the extracted entry, and the full entry name keeps
        // kinds apart: ZAV.ZON uses source-ZAV.ZON.toml and built-ZAV.ZON.
        const std::string source = dir / ("source-" + m.name + k->second.source), out = dir / ("built-" + m.name);
        const RunResult dump =
            Zavtool(std::string(k->second.dump) + " " + Quote(in) + k->second.options + " -o " + Quote(source));
        ASSERT_EQ(dump.status, 0) << dump.output;
        const RunResult build =
            Zavtool(std::string(k->second.build) + " " + Quote(source) + k->second.options + " -o " + Quote(out));
        ASSERT_EQ(build.status, 0) << build.output;
        EXPECT_EQ(ReadBytes(out), m.data) << "built back from " << source;
    }
    // Indexing the map gives zero for a kind that never came up, so a missing kind fails here by
    // name.
    for (const char* kind : {"ZON", "TEX", "PIC", "PAL", "DAT", "TXT", "SFX", "ZSN"}) EXPECT_GT(seen[kind], 0) << kind;
    EXPECT_EQ(seen["ZON"], 2);
    EXPECT_EQ(seen["PAL"], 1);
}

// Merges the handler names of the zone's regions, walls, objects and views into one set, so
// repeats count once. NO_NAME is dropped so that it is not taken for a behaviour.
std::set<std::string> Behaviours(const ZoneFile& zone) {
    std::set<std::string> names;
    for (const ZoneRegion& r : zone.regions) names.insert(r.handler.text());
    for (const ZoneWall& w : zone.walls) names.insert(w.handler.text());
    for (const ZoneObject& o : zone.objects) names.insert(o.handler.text());
    for (const ZoneView& v : zone.views) names.insert(v.handler.text());
    names.erase("NO_NAME");
    return names;
}

TEST_F(DemoContent, TheZonesUseEveryBehaviourBetweenThem) {
    std::set<std::string> used;
    for (const char* name : {"ZAV.ZON", "DOOR3.ZON"}) {
        const Bytes* bytes = Entry(name);
        ASSERT_NE(bytes, nullptr) << name;
        const std::set<std::string> own = Behaviours(ReadZoneFile(*bytes, name));
        // It is enough for either zone to use a behaviour, so moving one from one zone to the
        // other keeps the test passing.
        used.insert(own.begin(), own.end());
    }
    const std::set<std::string> all = {"OPLAY", "OPROJ",   "OWALK",  "OTWALK", "WTXVER", "WTAGLI",
                                       "WMTXV", "WANIM",   "WLEN",   "WTDOR2", "RANIM",  "RCTXV",
                                       "RFUP1", "RTCDOR1", "RTDOR2", "VDEF",   "VROT"};
    // The check runs one way: a listed behaviour that no zone uses fails, while a used one that is
    // not listed goes unnoticed. All the missing names are collected first, so one run reports
    // them together.
    std::set<std::string> missing;
    for (const std::string& b : all)
        if (!used.count(b)) missing.insert(b);
    std::string list;
    for (const std::string& b : missing) list += " " + b;
    EXPECT_TRUE(missing.empty()) << "no zone uses" << list;
}

TEST_F(DemoContent, TheTourZoneHasOneView) {
    const Bytes* bytes = Entry("ZAV.ZON");
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(ReadZoneFile(*bytes, "ZAV.ZON").views.size(), 1u);
}

// The explosion (action 1) runs through exactly three steps and rests on the last.
TEST_F(DemoContent, TheProjectileExplodesInThreeSteps) {
    const Bytes* bytes = Entry("SHOOT.TEX");
    ASSERT_NE(bytes, nullptr);
    const TexFile tex = ReadTexFile(*bytes, "SHOOT.TEX");
    std::vector<std::uint16_t> path;
    std::uint16_t step = tex.actions[1].firstStep;
    // The bound ends a chain that loops without resting. With 5 steps in the file, a sixth entry
    // must repeat one, so the loop stops at 6 and the assertion after it fails.
    while (path.size() <= tex.steps.size()) {
        // Checked on each round before the step is used as an index, as both the first step and
        // every next come from the file.
        ASSERT_LT(step, tex.steps.size());
        path.push_back(step);
        // A step that names itself as next is the resting one. It is already in the path by then,
        // so 4, 5, 6 with 6 leading to itself counts as three.
        if (tex.steps[step].next == step) break;
        step = tex.steps[step].next;
    }
    ASSERT_LE(path.size(), tex.steps.size()) << "the explosion never comes to rest";
    EXPECT_EQ(path.size(), 3u);
    EXPECT_EQ(std::set<std::uint16_t>(path.begin(), path.end()).size(), path.size());
}

}  // namespace
