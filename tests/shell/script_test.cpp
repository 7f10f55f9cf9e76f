/*
 * Checks the text formats that feed input to the engine: hand-written scripts, recordings and the
 * pad lines they share. Scripts are parsed into events sorted by frame; recordings are formatted,
 * parsed and compared, so that writer and reader stay in step. Malformed text must give an error
 * and no partial result. Numbers from pad axes are followed into 16.16 fixed point, and a save
 * carried inside a recording must come back byte for byte.
 */
#include <gtest/gtest.h>

#include "platform/keyboard.h"
#include "shell/bindings.h"
#include "shell/recording.h"
#include "shell/savefile.h"
#include "shell/script.h"

// Covers comments, blank lines, and keys given by name in either case or by hex code. The mouse
// line is second in the text but comes first in the result because its frame is 2. The two lines
// for frame 5 keep their order; swapped, the key would end up held.
TEST(Script, Events) {
    const ScriptParse p = ParseScript(
        "# a tour\n"
        "5 down up   # forward\n"
        "2 mouse -3 4 2\n"
        "5 up 0xC8\n"
        "\n"
        "7 down KP4\n");
    ASSERT_EQ(p.error, "");
    ASSERT_EQ(p.events.size(), 4u);
    EXPECT_EQ(p.events[0].frame, 2);  // frame order, file order within a frame
    EXPECT_EQ(p.events[0].event.kind, InputEvent::MOUSE);
    EXPECT_EQ(p.events[0].event.dx, -3);
    EXPECT_EQ(p.events[0].event.dy, 4);
    EXPECT_EQ(p.events[0].event.buttons, 2);
    EXPECT_EQ(p.events[1].event.code, KEY_UP);
    EXPECT_EQ(p.events[1].event.down, 1);
    EXPECT_EQ(p.events[2].event.code, KEY_UP);
    EXPECT_EQ(p.events[2].event.down, 0);
    EXPECT_EQ(p.events[3].event.code, KEY_KP4);
}

// A bare digit is the name of a key, so 2 gives code 3; a code needs the 0x prefix. 0x100 is
// refused because it does not fit in a byte, and 0x because no digits follow.
TEST(Script, KeyNames) {
    const struct {
        const char* name;
        std::int32_t code;
    } cases[] = {{"esc", 1},        {"f2", 0x3C},   {"f10", 0x44},  {"rctrl", 0x9D}, {"kpslash", 0xB5},
                 {"ralt", 0xB8},    {"left", 0xCB}, {"0x4d", 0x4D}, {"2", 3},        {"kpdot", 0x53},
                 {"nosuchkey", -1}, {"0x100", -1},  {"0x", -1}};
    for (const auto& c : cases) EXPECT_EQ(KeyCodeByName(c.name), c.code) << c.name;
}

TEST(Script, ErrorsNameTheLine) {
    const char* bad[] = {"x down esc\n",  "1 down\n",        "1 press esc\n", "1 down nokey\n",
                         "1 mouse 1 2\n", "1 mouse 1 2 9\n", "-1 down esc\n", "99999999999 down esc\n"};
    for (const char* text : bad) {
        const ScriptParse p = ParseScript(std::string("0 down esc\n") + text);
        EXPECT_EQ(p.error.rfind("line 2: ", 0), 0u) << text;
        EXPECT_TRUE(p.events.empty());
    }
}

TEST(Recording, FormatThenParseGivesTheSame) {
    RecordedFrame f;
    f.frame = 12;
    InputEvent down{};
    down.kind = InputEvent::KEY;
    down.code = KEY_F2;
    down.down = 1;
    InputEvent mouse{};
    mouse.kind = InputEvent::MOUSE;
    mouse.dx = -5;
    mouse.dy = 7;
    mouse.buttons = 3;
    InputEvent up = down;
    up.down = 0;
    f.events = {down, mouse};
    // Two waits inside one frame, with one and two events; the grouping has to survive, not just
    // the events.
    f.waits = {{up}, {down, up}};
    // The second value is the largest a 32-bit unsigned number holds, and would come back wrong
    // through a signed one.
    f.ticks = {40, 4294967295u};
    RecordedFrame start;
    // Frame -1 stands before frame 0 and must be accepted, although a script refuses a negative
    // frame.
    start.frame = -1;
    start.ticks = {0};
    const std::string text =
        std::string(RECORDING_HEADER) + FormatRecordedFrame(start) + FormatRecordedFrame(f) + "end 13\n";
    const RecordingParse p = ParseRecording(text);
    ASSERT_EQ(p.error, "");
    ASSERT_EQ(p.recording.frames.size(), 2u);
    EXPECT_EQ(p.recording.endFrame, 13);
    const RecordedFrame& g = p.recording.frames[1];
    // Compares the frames as text, which covers the events, waits and ticks in one check.
    EXPECT_EQ(FormatRecordedFrame(g), FormatRecordedFrame(f));
    EXPECT_EQ(g.waits.size(), 2u);
    EXPECT_EQ(g.ticks.back(), 4294967295u);
}

// The saves and loads between frames: a load's save comes back byte for byte (whatever its
// length's base64 padding), and the frames after a load may count from an earlier one.
TEST(Recording, SavesAndLoadsReadBackWithTheSavesBytes) {
    // The version strings differ in length to vary the length of the save, and with it the base64
    // padding.
    for (const char* version : {"", "a", "ab"}) {
        SaveFile file;
        file.engineVersion = version;
        file.Add("META", {1, 2, 3});
        RecordedFrame f;
        f.frame = 40;
        // The default entry is a plain save, which carries no bytes; the second is a load and
        // brings its save along.
        f.saves = {RecordedSave{}, RecordedSave{true, EncodeSave(file)}};
        RecordedFrame back;
        // Going back from frame 40 to 20 is accepted because frame 40 holds a load. The text has
        // no end line, and that is no error.
        back.frame = 20;
        const std::string text = std::string(RECORDING_HEADER) + FormatRecordedFrame(f) + FormatRecordedFrame(back);
        const RecordingParse p = ParseRecording(text);
        ASSERT_EQ(p.error, "") << version;
        ASSERT_EQ(p.recording.frames.size(), 2u);
        const RecordedFrame& g = p.recording.frames[0];
        ASSERT_EQ(g.saves.size(), 2u);
        EXPECT_FALSE(g.saves[0].load);
        EXPECT_TRUE(g.saves[1].load);
        EXPECT_EQ(g.saves[1].bytes, f.saves[1].bytes) << version;
        EXPECT_EQ(p.recording.frames[1].frame, 20);
    }
}

// Among the faults are an event before any frame line, frames that run backwards, a negative tick
// and a frame after the end line. The frames read before the fault must be dropped as well.
TEST(Recording, Malformed) {
    const char* bad[] = {"down 0x01\n",   "frame 3\nframe 2\n", "frame 0\nticks -1\n", "frame 0\nend 1\nframe 2\n",
                         "frame 0\nup\n", "frame 0\nbogus\n",   "frame x\n",           "frame 0\nmouse 1 2 4\n",
                         "frame 3\nsave\nframe 2\n",  // only a load takes the frames back
                         "frame 0\nload AAA\n",        // not whole base64
                         "frame 0\nload QU=D\n",       // padding inside
                         "frame 0\nload QUJD\n",       // whole base64, not a save
                         "frame 0\nsave 1\n"};
    for (const char* text : bad) {
        const RecordingParse p = ParseRecording(text);
        EXPECT_FALSE(p.error.empty()) << text;
        EXPECT_TRUE(p.recording.frames.empty());
    }
}

// Button names work with or without their pad_ prefix and in either case. Axis values become
// 16.16: 0.5 gives 32768, -.25 gives -16384, and 0.0000152587890625 is 1/65536, the smallest step,
// giving 1.
TEST(Script, PadLines) {
    const struct {
        const char* line;
        InputEvent::Kind kind;
        std::uint8_t code;
        std::int32_t value;  // down for a button, the 16.16 value for an axis
    } cases[] = {
        {"3 pad a down", InputEvent::PAD_BUTTON, PAD_A, 1},
        {"3 pad pad_start up", InputEvent::PAD_BUTTON, PAD_START, 0},
        {"3 pad RIGHT_TRIGGER down", InputEvent::PAD_BUTTON, PAD_RIGHT_TRIGGER, 1},
        {"3 pad lefty -1", InputEvent::PAD_AXIS, PAD_LEFT_Y, -65536},
        {"3 pad leftx 0.5", InputEvent::PAD_AXIS, PAD_LEFT_X, 32768},
        {"3 pad rightx -.25", InputEvent::PAD_AXIS, PAD_RIGHT_X, -16384},
        {"3 pad righttrigger 1.0", InputEvent::PAD_AXIS, PAD_TRIGGER_RIGHT, 65536},
        {"3 pad righty 0.0000152587890625", InputEvent::PAD_AXIS, PAD_RIGHT_Y, 1},
    };
    for (const auto& c : cases) {
        const ScriptParse p = ParseScript(c.line);
        ASSERT_EQ(p.error, "") << c.line;
        ASSERT_EQ(p.events.size(), 1u) << c.line;
        const InputEvent& e = p.events[0].event;
        EXPECT_EQ(e.kind, c.kind) << c.line;
        EXPECT_EQ(e.code, c.code) << c.line;
        // A button keeps its state in down and an axis its value in dx, so the kind decides which
        // one to compare.
        EXPECT_EQ(e.kind == InputEvent::PAD_BUTTON ? e.down : e.dx, c.value) << c.line;
        // A recording writes it so that it reads back the same.
        InputEvent back{};
        // Skips the word pad and its space, since ParsePadEvent takes just the name and the value.
        const std::string words = FormatPadEvent(e).substr(4);
        const std::size_t space = words.find(' ');
        ASSERT_TRUE(ParsePadEvent(words.substr(0, space), words.substr(space + 1), &back)) << words;
        EXPECT_EQ(back.kind, e.kind);
        EXPECT_EQ(back.code, e.code);
        EXPECT_EQ(back.down, e.down);
        EXPECT_EQ(back.dx, e.dx);
    }
    // An axis value of 1.5 is outside the range, and a lone minus sign has no digits. An extra
    // word after a valid value is refused too.
    for (const char* bad : {"3 pad a\n", "3 pad a held\n", "3 pad lefty 1.5\n", "3 pad lefty x\n", "3 pad nostick 0\n",
                            "3 pad leftx -\n", "3 pad leftx 0.5 1\n"})
        EXPECT_EQ(ParseScript(bad).error.rfind("line 1: ", 0), 0u) << bad;
}
