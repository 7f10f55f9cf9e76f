// Input scripts and recordings: any text is either refused by its parser with a message
// or played through the demo zone, recorded as it plays; the recording written then reads
// back and replays to the same frames, screen and end.
//
// Input: the first byte says what the rest is (even: a script, odd: a recording).
#include <fstream>
#include <sstream>

#include "engine_session.h"
#include "shell/inputfeed.h"
#include "shell/overlay.h"
#include "sim/view_behaviours.h"
#include "world/zone.h"

namespace {

constexpr std::int64_t FRAME_LIMIT = 120;

struct Outcome {
    std::int64_t frames = 0;
    std::uint64_t screenHash = 0;
    bool fatal = false;
};

// Plays the demo zone with this feed until it ends, Esc, or the frame limit.
Outcome Play(FeedSetup setup) {
    Outcome out;
    // The input devices as a new process finds them.
    InstallKeyboard();
    SetMousePosition(0, 0);
    MouseButtons(0);
    std::int32_t dx = 0, dy = 0;
    ReadMouseMotion(&dx, &dy);
    controls.mouseLook = 0;
    StartControls();
    // What the engine keeps across zones but a new process starts without.
    viewBehaviours.bobPhase = 0;
    viewBehaviours.showHelp = 0;
    UseVirtualTime(35);
    RemoveTimer();
    InstallTimer(0);
    EngineSession session({}, nullptr, 0);
    out.fatal = !session.Survives([&] {
        controls.quitRequested = 0;
        StartRun(setup, "ZAV.ZON");
        while (FramesRun() < FRAME_LIMIT && RunFrame()) {}
    });
    out.frames = FramesRun();
    // The world's picture: a run stopped here at the limit has taken its last overlays
    // (the game's line) off, one that ended by itself still shows them.
    if (OverlayActive()) EndOverlay();
    EndFrames();
    controls.quitRequested = 0;
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::int32_t i = 0; i < ScreenWidth() * ScreenHeight(); ++i) h = (h ^ Screen.pixels[i]) * 0x100000001b3ull;
    out.screenHash = h;
    return out;
}

std::string ReadBack(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzBackdrop();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ScratchFile recordFile("feed.rec");
    if (size < 1) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    FeedSetup setup;
    if (data[0] & 1) {
        RecordingParse parsed = ParseRecording(text);
        if (!parsed.error.empty()) return 0;
        setup.source = FEED_PLAYBACK;
        setup.recording = std::move(parsed.recording);
    } else {
        ScriptParse parsed = ParseScript(text);
        if (!parsed.error.empty()) return 0;
        setup.source = FEED_SCRIPT;
        setup.script = std::move(parsed.events);
    }
    setup.recordPath = recordFile.path;
    const Outcome first = Play(setup);
    if (first.fatal) return 0;

    const std::string written = ReadBack(recordFile.path);
    RecordingParse again = ParseRecording(written);
    if (!again.error.empty()) {
        std::fprintf(stderr, "%s\n", again.error.c_str());
        FuzzFail("a written recording does not read back");
    }
    if (again.recording.endFrame != first.frames) FuzzFail("a written recording does not end where the run ended");
    FeedSetup replay;
    replay.source = FEED_PLAYBACK;
    replay.recording = std::move(again.recording);
    const Outcome second = Play(replay);
    if (second.fatal || second.frames != first.frames) FuzzFail("a replay does not end where the recorded run ended");
    if (second.screenHash != first.screenHash) FuzzFail("a replay does not draw what the recorded run drew");
    return 0;
}
