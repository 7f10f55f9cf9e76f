// The input feed with live events from a backend, recorded and played back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <thread>
#include <vector>

#include "fixtures/scratch.h"
#include "platform/backend.h"
#include "platform/keyboard.h"
#include "platform/timer.h"
#include "shell/inputfeed.h"

namespace {

// A backend whose events are queued by the test, a list per frame.
std::deque<InputEvent> liveEvents;

// Returns at once when the queue is empty and leaves the event untouched; the second argument is
// ignored.
bool PollQueued(InputEvent* e, std::int32_t) {
    if (liveEvents.empty()) return false;
    *e = liveEvents.front();
    liveEvents.pop_front();
    return true;
}
void Nothing() {}
void NothingText(const char*) {}
const Backend queued{"queued", true, Nothing, PollQueued, NothingText, Nothing};

// The braces zero the fields that are not set here, so no event carries stray values.
InputEvent Key(std::uint8_t code, bool down) {
    InputEvent e{};
    e.kind = InputEvent::KEY;
    e.code = code;
    e.down = down ? 1 : 0;
    return e;
}

struct LiveFeed : ::testing::Test {
    void SetUp() override {
        SetActiveBackend(&queued);
        std::memset(keyState, 0, sizeof keyState);
        liveEvents.clear();
    }
    // The backend is replaced so that later tests do not poll this queue. RemoveTimer is repeated
    // here for a test that ends before its own call.
    void TearDown() override {
        SetActiveBackend(OpenHeadlessBackend());
        std::memset(keyState, 0, sizeof keyState);
        RemoveTimer();
    }
};

}  // namespace

// All three events are waiting before frame 0. That frame stops at the release of F2, since taking
// it too would hide the tap. The press of Up queues behind the release and arrives with it in
// frame 1, so the order of events is kept.
TEST_F(LiveFeed, AQuickTapIsSeenByOneFrameEach) {
    std::string error;
    ASSERT_TRUE(StartInputFeed(FeedSetup{}, &error));
    liveEvents = {Key(KEY_F2, true), Key(KEY_F2, false), Key(KEY_UP, true)};
    BeginFrameInput(0);
    EXPECT_EQ(keyState[KEY_F2], 1);
    EXPECT_EQ(keyState[KEY_UP], 0);
    BeginFrameInput(1);
    EXPECT_EQ(keyState[KEY_F2], 0);
    EXPECT_EQ(keyState[KEY_UP], 1);
    FinishInputFeed(2);
}

TEST_F(LiveFeed, RecordedThenPlayedBackExactly) {
    ScratchDir dir;
    const std::string path = dir / "rec.txt";
    // Per frame: the keys held after the frame's input and the ticks it saw.
    struct Seen {
        std::vector<std::uint8_t> keys;
        std::vector<std::uint32_t> ticks;
        bool operator==(const Seen&) const = default;
    };
    // After the five frames, Up and Left should read 1 0, 1 0, 0 1, 0 0 and 0 0. The third frame
    // changes two different keys at once.
    const std::vector<std::vector<InputEvent>> frames = {
        {Key(KEY_UP, true)}, {}, {Key(KEY_UP, false), Key(KEY_LEFT, true)}, {Key(KEY_LEFT, false)}, {}};
    // Runs the same five frames live or from a recording. Keys and timer are reset first so that
    // both runs start alike. In playback liveEvents is not filled, so key changes can come only
    // from the recording.
    auto run = [&](FeedSetup setup) {
        std::memset(keyState, 0, sizeof keyState);
        InstallTimer(100);
        std::string error;
        EXPECT_TRUE(StartInputFeed(setup, &error)) << error;
        std::vector<Seen> seen;
        for (std::size_t f = 0; f < frames.size(); ++f) {
            if (setup.source == FEED_LIVE) liveEvents.assign(frames[f].begin(), frames[f].end());
            BeginFrameInput(static_cast<std::int64_t>(f));
            Seen s;
            s.keys = {keyState[KEY_UP], keyState[KEY_LEFT]};
            // Several reads in one frame, because each read has to be reproduced, not just one
            // value per frame.
            for (int i = 0; i < 3; ++i) s.ticks.push_back(GetTicks());
            seen.push_back(s);
            std::this_thread::sleep_for(std::chrono::milliseconds(15));  // the clock moves on
        }
        // Ends the feed with the number of frames run, 5, which is the endFrame expected in the
        // parsed file. The recording is read back only after this call.
        FinishInputFeed(static_cast<std::int64_t>(frames.size()));
        RemoveTimer();
        return seen;
    };
    FeedSetup record;
    record.recordPath = path;
    const std::vector<Seen> live = run(record);

    const Bytes bytes = ReadBytes(path);
    const RecordingParse parsed = ParseRecording(std::string(bytes.begin(), bytes.end()));
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.recording.endFrame, 5);
    FeedSetup play;
    play.source = FEED_PLAYBACK;
    play.recording = parsed.recording;
    // The sleeps make the real clock differ a little between runs, so equal ticks show that
    // playback takes them from the recording.
    EXPECT_EQ(run(play), live);
}
