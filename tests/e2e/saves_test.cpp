// Saved games: a run saved by a script's "FRAME save FILE" line and continued in a fresh
// process with -load goes on exactly as the run that was never interrupted (every frame
// hash after the save is the same); a save that cannot be loaded is refused with one line
// and the running game goes on unchanged.
#include <chrono>
#include <fstream>
#include <set>
#include <vector>

#include "run_zav.h"
#include "shell/savegame.h"

namespace {

struct Saves : ::testing::Test {
    ScratchDir dir;
    std::string d = dir.path.string();
    void SetUp() override { std::filesystem::copy_file(std::string(ZAV_BINARY_DIR) + "/ZAV.DAT", dir / "ZAV.DAT"); }

    // The demo's script for a zone with `extra` lines after it, written into the scratch dir.
    std::string Script(const std::string& demo, const std::string& extra) {
        const std::string path = d + "/run.txt";
        WriteText(path, ReadText(std::string(ZAV_SOURCE_DIR) + "/content/demos/" + demo) + "\n" + extra);
        return path;
    }

    // The frame hashes of `args` with the script; status and standard error in `run`.
    std::string Hashes(const std::string& args, ZavRun* run = nullptr) {
        const std::string file = d + "/frames.hashes";
        std::filesystem::remove(file);
        const ZavRun r = RunZav(d, args + " -headless -script run.txt -framehashes frames.hashes");
        if (run) *run = r;
        return ReadText(file);
    }

    // A shot the demo's script takes (`shotLine` writes `shot`) in a plain run of `zone`, then
    // in a run loaded from a save the script wrote at `saveFrame`, before the shot: the
    // loaded run's shot is the plain run's.
    void ExpectLoadedShotAsPlain(const std::string& demo, const std::string& zone, const std::string& shotLine,
                                 const std::string& shot, int saveFrame) {
        Script(demo, shotLine);
        ZavRun plain;
        Hashes(zone, &plain);
        ASSERT_EQ(plain.status, 0) << plain.err;
        const std::string wanted = ReadText(d + "/" + shot);
        ASSERT_FALSE(wanted.empty());
        std::filesystem::remove(dir / shot);
        Script(demo, shotLine + std::to_string(saveFrame) + " save game.sav\n");
        ZavRun saving;
        Hashes(zone, &saving);
        ASSERT_EQ(saving.status, 0) << saving.err;
        std::filesystem::remove(dir / shot);
        ZavRun loaded;
        Hashes("-load game.sav", &loaded);
        ASSERT_EQ(loaded.status, 0) << loaded.err;
        EXPECT_EQ(ReadText(d + "/" + shot), wanted);
    }
};

// The hash lines of the frames after `frame`.
std::string After(const std::string& hashes, std::int64_t frame) {
    std::istringstream in(hashes);
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (std::stoll(line.substr(0, line.find(' '))) > frame) out += line + "\n";
    return out;
}

struct SaveCase {
    const char* what;
    const char* zone;
    const char* demo;
    const char* extra;  // script lines besides the save
    std::int64_t frame;
};

const SaveCase SAVE_CASES[] = {
    {"at the start", "DOOR3", "door3.txt", "", 0},
    {"the sliding door opening", "DOOR3", "door3.txt", "", 300},
    {"a shot across the lava in flight", "DOOR3", "door3.txt", "", 1163},
    {"just after a zone change", "DOOR3", "door3.txt", "700 down 1\n701 up 1\n", 703},
    {"on the lift", "ZAV", "tour.txt", "", 540},
    // The larger zone's records left in the smaller one's free slots are no part of the save.
    {"just after the change to the smaller zone", "ZAV", "tour.txt", "200 down 2\n201 up 2\n", 203},
    {"the mine's burst", "ZAV", "tour.txt", "", 1285},
    {"the sliding door opening", "ZAV", "tour.txt", "", 1400},
    {"the panel's pulse", "ZAV", "tour.txt", "", 1640},
    {"a shot at the exit's guard in flight", "ZAV", "tour.txt", "", 2571},
};

}  // namespace

TEST_F(Saves, ARunLoadedFromASaveGoesOnAsTheUninterruptedRun) {
    for (const char* screen : {"", "-res 2 -wide -threads 4"}) {
        for (const SaveCase& c : SAVE_CASES) {
            SCOPED_TRACE(std::string(c.zone) + ", " + c.what + " " + screen);
            Script(c.demo, c.extra);
            const std::string plain = Hashes(std::string(c.zone) + " " + screen);
            Script(c.demo, std::string(c.extra) + std::to_string(c.frame) + " save game.sav\n");
            ZavRun saving;
            const std::string whole = Hashes(std::string(c.zone) + " " + screen, &saving);
            ASSERT_EQ(saving.status, 0) << saving.err;
            EXPECT_EQ(whole, plain) << "saving changes no frame";
            ASSERT_TRUE(std::filesystem::exists(dir / "game.sav"));
            ZavRun loaded;
            const std::string rest = Hashes(std::string("-load game.sav ") + screen, &loaded);
            ASSERT_EQ(loaded.status, 0) << loaded.err;
            EXPECT_FALSE(rest.empty());
            EXPECT_EQ(rest, After(plain, c.frame));
        }
    }
}

TEST_F(Saves, ARunLoadedFromASaveGoesOnAtItsFrameRateAndTimer) {
    Script("door3.txt", "");
    const std::string plain = Hashes("DOOR3 -fps 70 -timer 50 -check 2");
    Script("door3.txt", "300 save game.sav\n");
    ZavRun saving;
    EXPECT_EQ(Hashes("DOOR3 -fps 70 -timer 50 -check 2", &saving), plain);
    ASSERT_EQ(saving.status, 0) << saving.err;
    ZavRun loaded;
    EXPECT_EQ(Hashes("-load game.sav", &loaded), After(plain, 300)) << "without the options: the save's";
    ASSERT_EQ(loaded.status, 0) << loaded.err;
}

TEST_F(Saves, AScriptsLoadLineGoesOnFromTheSavesFrame) {
    Script("door3.txt", "300 save game.sav\n");
    const std::string plain = Hashes("DOOR3");
    // Loaded at frame 100 of another run of the same script: frames 0 to 100, then 301 on
    // as in the run that saved.
    Script("door3.txt", "100 load game.sav\n");
    ZavRun run;
    const std::string jumped = Hashes("DOOR3", &run);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::size_t cut = plain.find("\n101 ") + 1;
    EXPECT_EQ(jumped.substr(0, cut), plain.substr(0, cut));
    EXPECT_EQ(jumped.substr(cut), After(plain, 300));
}

TEST_F(Saves, ASaveThatCannotBeLoadedIsRefusedWithOneLine) {
    Script("door3.txt", "300 save game.sav\n");
    const std::string plain = Hashes("DOOR3");
    const std::string save = ReadText(d + "/game.sav");
    ASSERT_GT(save.size(), 100u);
    std::string newer = save;
    newer[8] = 99;
    std::string damaged = save;
    damaged[save.size() / 2] = static_cast<char>(damaged[save.size() / 2] ^ 0x55);
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"not a save", "3 down up\n", "is not a saved game"},
        {"a newer format", newer, "is of a newer format (99)"},
        {"damaged", damaged, "is damaged"},
        {"cut short", save.substr(0, save.size() / 3), "is cut short"},
        {"empty", "", "is not a saved game"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(d + "/bad.sav", c.bytes);
        const ZavRun start = RunZav(d, "-load bad.sav -headless -frames 5");
        EXPECT_EQ(start.status, 2);
        EXPECT_EQ(CountOf(start.err, "\n"), 1u) << start.err;
        EXPECT_TRUE(Contains(start.err, "zav: the file bad.sav " + std::string(c.message))) << start.err;
        // Loaded by a script: the line, and the run goes on as if it had not been there.
        Script("door3.txt", "400 load bad.sav\n");
        ZavRun run;
        EXPECT_EQ(Hashes("DOOR3", &run), plain);
        EXPECT_TRUE(Contains(run.err, "zav: the file bad.sav " + std::string(c.message))) << run.err;
    }
    const ZavRun missing = RunZav(d, "-load none.sav -headless -frames 5");
    EXPECT_EQ(missing.status, 2);
    EXPECT_TRUE(Contains(missing.err, "zav: cannot read the save none.sav")) << missing.err;
}

TEST_F(Saves, ASaveOfOtherArchiveContentsNamesTheArchive) {
    Script("door3.txt", "10 save game.sav\n");
    ZavRun saving;
    Hashes("DOOR3", &saving);
    ASSERT_EQ(saving.status, 0) << saving.err;
    WriteRoomArchive(d);  // another ZAV.DAT under the same name
    const ZavRun run = RunZav(d, "-load game.sav -headless -frames 20");
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(Contains(run.err, "zav: the file game.sav was made with other contents of ZAV.DAT")) << run.err;
}

TEST_F(Saves, TheFirstArgumentIsStillTheZoneForEveryOtherOption) {
    const ZavRun run = RunZav(d, "-timer 50 -headless -frames 5");
    EXPECT_TRUE(Contains(run.out, "Cannot open file -TIMER.ZON!")) << run.out << run.err;
}

TEST_F(Saves, AnInterruptedSaveLeavesThePreviousSaveLoadable) {
    Script("door3.txt", "5 save game.sav\n");
    ZavRun first;
    Hashes("DOOR3", &first);
    ASSERT_EQ(first.status, 0) << first.err;
    // A run that saves over the file on every frame, killed at moments that fall inside
    // some of those writes: the file is always one whole save.
    std::string lines;
    for (int frame = 10; frame < 600; ++frame) lines += std::to_string(frame) + " save game.sav\n";
    for (const char* delay : {"0.2", "0.35", "0.5", "0.7", "0.9"}) {
        SCOPED_TRACE(delay);
        Script("door3.txt", lines);
        RunZav(d, "DOOR3 -headless -script run.txt", std::string("timeout -s KILL ") + delay);
        const ZavRun load = RunZav(d, "-load game.sav -headless -frames 620");
        EXPECT_EQ(load.status, 0) << load.err;
    }
}

// A recording holds the loads of its run with the saves they read: its replay loads the
// same at the same frames, with the save files gone, and every frame hash is the same.
TEST_F(Saves, ARecordingOfARunThatLoadsReplaysEveryFrame) {
    Script("door3.txt", "300 save game.sav\n");
    ZavRun saving;
    Hashes("DOOR3", &saving);
    ASSERT_EQ(saving.status, 0) << saving.err;
    const struct {
        const char* what;
        const char* args;
        const char* extra;
    } cases[] = {
        {"a script's load mid-way (back and on)", "DOOR3", "100 load game.sav\n500 save later.sav\n"},
        {"a run started from a save", "-load game.sav", ""},
        {"F6, then F9 back to it (the frames go back)", "DOOR3 -saves slots",
         "300 down f6\n301 up f6\n500 down f9\n501 up f9\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Script("door3.txt", c.extra);
        ZavRun recorded;
        const std::string hashes = Hashes(std::string(c.args) + " -record rec.txt", &recorded);
        ASSERT_EQ(recorded.status, 0) << recorded.err;
        ASSERT_FALSE(hashes.empty());
        const std::string text = ReadText(d + "/rec.txt");
        EXPECT_EQ(CountOf(text, "\nload "), 1u);
        std::filesystem::rename(dir / "game.sav", dir / "kept.sav");
        std::filesystem::remove(dir / "later.sav");
        std::filesystem::remove_all(dir / "slots");
        const ZavRun replay = RunZav(d, "DOOR3 -headless -play rec.txt -framehashes replay.hashes");
        std::filesystem::rename(dir / "kept.sav", dir / "game.sav");
        EXPECT_EQ(replay.status, 0) << replay.err;
        EXPECT_EQ(ReadText(d + "/replay.hashes"), hashes);
        EXPECT_FALSE(std::filesystem::exists(dir / "later.sav")) << "a replayed save writes nothing";
    }
    // The embedded save damaged: the replay is refused before it starts, with one line.
    std::string text = ReadText(d + "/rec.txt");
    const std::size_t at = text.find("\nload ") + 400;
    text[at] = text[at] == 'A' ? 'B' : 'A';
    WriteText(d + "/bad.txt", text);
    const ZavRun bad = RunZav(d, "DOOR3 -headless -play bad.txt");
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(CountOf(bad.err, "\n"), 1u) << bad.err;
    EXPECT_TRUE(Contains(bad.err, "zav: bad.txt, line ")) << bad.err;
    EXPECT_TRUE(Contains(bad.err, ": the save it loads is damaged")) << bad.err;
}

// The automap's seen regions are in the save: the map of a loaded game is the map of the
// uninterrupted run, not only what was seen after the load.
TEST_F(Saves, ALoadedGamesMapShowsWhatHadBeenSeen) {
    ExpectLoadedShotAsPlain("door3.txt", "DOOR3", "900 down f4\n901 up f4\n910 shot map.png\n", "map.png", 800);
}

// The game's count and time go on from a save: the line at the top of the screen, shot
// after the tour has found four of ZAV's crystals, is the same after a load.
TEST_F(Saves, ALoadedGameKeepsTheCountAndTheTime) {
    ExpectLoadedShotAsPlain("tour.txt", "ZAV", "1900 shot line.png\n", "line.png", 1800);
}

// What the slots' list shows comes from the save alone: the zone, the time played, the date
// written and a small picture; an empty, foreign or damaged file shows as such.
TEST_F(Saves, ASlotsInfoIsReadWithoutLoadingTheGame) {
    Script("door3.txt", "350 save game.sav\n");
    const auto now = [] {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    const std::int64_t before = now();
    ZavRun saving;
    Hashes("DOOR3", &saving);
    ASSERT_EQ(saving.status, 0) << saving.err;
    const std::vector<SaveArchive> running = RunningArchives({d + "/ZAV.DAT"});
    const SlotInfo slot = LoadSlotInfo(d + "/game.sav", running);
    ASSERT_EQ(slot.state, SlotInfo::State::Ready) << slot.error;
    EXPECT_EQ(slot.meta.zone, "DOOR3.ZON");
    EXPECT_EQ(slot.meta.pass, 351);
    EXPECT_NEAR(slot.info.secondsPlayed, 10, 1);  // the game's clock after 351 ticks
    EXPECT_GE(slot.info.writtenAt, before);
    EXPECT_LE(slot.info.writtenAt, now());
    ASSERT_EQ(slot.info.thumb.size(), static_cast<std::size_t>(SAVE_THUMB_WIDTH * SAVE_THUMB_HEIGHT));
    EXPECT_EQ(slot.info.palette.size(), 768u);
    EXPECT_GT(std::set<std::uint8_t>(slot.info.thumb.begin(), slot.info.thumb.end()).size(), 8u) << "a picture";

    const std::string save = ReadText(d + "/game.sav");
    std::string damaged = save;
    damaged[save.size() / 2] = static_cast<char>(damaged[save.size() / 2] ^ 1);
    const struct {
        const char* what;
        const char* bytes;  // nullptr: no file
        std::string text;
        SlotInfo::State state;
        const char* error;
    } cases[] = {
        {"no file", nullptr, "", SlotInfo::State::Empty, ""},
        {"not a save", "x", "some text", SlotInfo::State::Refused, "is not a saved game"},
        {"damaged", "x", damaged, SlotInfo::State::Refused, "is damaged"},
        {"cut short", "x", save.substr(0, 100), SlotInfo::State::Refused, "is cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dir / "slot.sav");
        if (c.bytes) WriteText(d + "/slot.sav", c.text);
        const SlotInfo info = LoadSlotInfo(d + "/slot.sav", running);
        EXPECT_EQ(info.state, c.state);
        EXPECT_TRUE(Contains(info.error, c.error)) << info.error;
    }
    // Another archive under the same name: refused, naming it.
    WriteRoomArchive(d);
    const SlotInfo other = LoadSlotInfo(d + "/game.sav", RunningArchives({d + "/ZAV.DAT"}));
    EXPECT_EQ(other.state, SlotInfo::State::Refused);
    EXPECT_TRUE(Contains(other.error, "other contents of")) << other.error;
}

namespace {

// Script lines that press keys one after another from `frame` on, two frames a key.
struct Presses {
    std::int64_t frame;
    std::string lines;
    Presses& operator()(const char* key, int times = 1) {
        for (int i = 0; i < times; ++i) {
            for (const char* how : {" down ", " up "}) {
                lines += std::to_string(frame++);
                lines.append(how).append(key).append("\n");
            }
        }
        return *this;
    }
};

}  // namespace

// The menu's Save page writes a slot (a used one only once "Save over" is confirmed), its
// Load page loads one, and the loaded game goes on as the run that saved it.
TEST_F(Saves, TheMenusSaveAndLoadPagesTakeTheSlots) {
    const std::string slots = " -saves " + d + "/slots";
    const std::string slot3 = d + "/slots/slot3.sav";
    // F3, Save, slot 3 (empty: saved at once, the menu closes).
    Presses save{467, ""};
    save("f3")("down", 2)("enter")("down", 2)("enter");
    const std::int64_t saved = save.frame - 2;  // the frame of the Enter that saved
    Script("door3.txt", save.lines);
    ZavRun saving;
    const std::string whole = Hashes("DOOR3" + slots, &saving);
    ASSERT_EQ(saving.status, 0) << saving.err;
    const std::vector<SaveArchive> running = RunningArchives({d + "/ZAV.DAT"});
    const SlotInfo info = LoadSlotInfo(slot3, running);
    ASSERT_EQ(info.state, SlotInfo::State::Ready) << info.error;
    EXPECT_EQ(info.meta.pass, saved + 1);
    for (const char* other : {"slot1.sav", "slot2.sav", "quick.sav", "autosave.sav"})
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(d) / "slots" / other)) << other;

    // Saving over slot 3 later: "No" keeps it, "Yes" writes it.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        Presses again{525, ""};
        again("f3")("down", 2)("enter")("down", 2)("enter");
        if (yes) again("down");
        again("enter");
        if (!yes) again("esc")("esc");
        Script("door3.txt", again.lines);
        ZavRun run;
        Hashes("DOOR3" + slots, &run);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(LoadSlotInfo(slot3, running).meta.pass, yes ? again.frame - 1 : saved + 1);
    }

    // Loaded from the Load page early in another run of the same script: the game goes
    // on from the save's frame as the run that saved.
    std::filesystem::remove_all(dir / "slots");
    Script("door3.txt", save.lines);
    EXPECT_EQ(Hashes("DOOR3" + slots, &saving), whole);
    Presses load{170, ""};
    load("f3")("down")("enter")("down", 3)("enter");
    Script("door3.txt", save.lines + load.lines);
    ZavRun loading;
    const std::string jumped = Hashes("DOOR3" + slots, &loading);
    ASSERT_EQ(loading.status, 0) << loading.err;
    EXPECT_EQ(After(jumped, saved), After(whole, saved));
    EXPECT_FALSE(After(jumped, saved).empty());
    const std::string before = std::to_string(load.frame - 2).append(" ");
    EXPECT_TRUE(Contains(jumped, before)) << "the run before the load";
}

// An empty or damaged slot is greyed on the Load page and choosing it loads nothing: the
// run is the run with no slots at all.
TEST_F(Saves, TheLoadPageTakesNoEmptyOrDamagedSlot) {
    std::filesystem::create_directories(dir / "slots");
    WriteText(d + "/slots/slot1.sav", "not a save");
    Presses load{170, ""};
    load("f3")("down")("enter")("down")("enter")("down")("enter")("esc")("esc");
    Script("door3.txt", load.lines);
    ZavRun run;
    const std::string hashes = Hashes("DOOR3 -saves " + d + "/slots", &run);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(Contains(run.err, "zav:")) << run.err;
    EXPECT_EQ(hashes, Hashes("DOOR3"));
    EXPECT_EQ(ReadText(d + "/slots/slot1.sav"), "not a save");
}
