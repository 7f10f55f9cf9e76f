// The per-frame input feed.
#include "shell/inputfeed.h"

#include <bitset>
#include <cstdio>
#include <deque>
#include <sstream>

#include "platform/backend.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/timer.h"
#include "shell/padstate.h"

namespace {

// The state of one run's feed, replaced whole by StartInputFeed. The setup's source decides which
// of the script and playback fields are in use; recording is independent of it and works with any
// source.
struct Feed {
    FeedSetup setup;
    std::deque<ScriptEvent> pending;  // script events not yet taken
    std::size_t playIndex = 0;        // next recorded frame
    std::deque<std::vector<InputEvent>> playWaits;
    std::FILE* record = nullptr;
    // Equal to the setup's record path when the recording is written in place, and then there is
    // no rename.
    std::string recordWork;           // the file being written, renamed at the end
    RecordedFrame current;            // the frame being recorded
    std::deque<InputEvent> heldOver;  // live events for the next poll
    std::vector<RecordedSave> playSaves;  // what the played frame saved and loaded after it
    // -2 means no saves are waiting; -1 is taken, as it stands for the time before the first pass.
    std::int64_t playSavesFrame = -2;
    std::size_t lastLoadIndex = 0;    // one past the last played frame that loads (0: none)
    std::int32_t playSteps = -1;      // the played frame's ticks (-1: not of the second form)
    std::int32_t playFraction = 0;
    bool playFixed = false;
    bool started = false;
    bool endAsked = false;     // the feed pressed Esc itself: -frames ran out, or Ctrl+C
    bool framesBegun = false;  // the header is written with the first frame
};
Feed feed;

// Live, scripted and played events all reach the keyboard, pad and mouse through here, so whatever
// steers the engine is also what gets logged. For a pad axis, dx carries the axis value.
void Apply(const InputEvent& e, std::vector<InputEvent>* log) {
    if (e.kind == InputEvent::KEY) {
        KeyboardKeyChange(e.code, e.down != 0);
    } else if (e.kind == InputEvent::PAD_BUTTON) {
        SetPadButton(e.code, e.down != 0);
    } else if (e.kind == InputEvent::PAD_AXIS) {
        SetPadAxis(static_cast<PadAxis>(e.code), e.dx);
    } else {
        MouseMotion(e.dx, e.dy);
        MouseButtons(e.buttons);
    }
    if (log && feed.record) log->push_back(e);
}

void ApplyEsc(std::vector<InputEvent>* log) {
    feed.endAsked = true;
    // With the key already down no second press is applied or logged, but the request to end has
    // been noted above.
    if (keyState[KEY_ESC]) return;
    InputEvent esc{};
    esc.kind = InputEvent::KEY;
    esc.code = KEY_ESC;
    esc.down = 1;
    Apply(esc, log);
}

void FlushFrame() {
    if (!feed.record) return;
    std::string text = FormatRecordedFrame(feed.current);
    std::fwrite(text.data(), 1, text.size(), feed.record);
    // Flushed frame by frame, so a run that breaks off leaves its earlier frames in the work file.
    std::fflush(feed.record);
}

void StartRecordedFrame(std::int64_t frame) {
    feed.current = RecordedFrame{};
    feed.current.frame = frame;
    // The log points into feed.current, which is reset in place, so the pointer stays good from
    // frame to frame; without a recording no ticks are logged.
    SetTickLog(feed.record ? &feed.current.ticks : nullptr);
}

// The next live event: one held over from an earlier poll, or the backend's.
bool NextLive(InputEvent* e, std::int32_t waitMillis) {
    if (!feed.heldOver.empty()) {
        *e = feed.heldOver.front();
        feed.heldOver.pop_front();
        return true;
    }
    return ActiveBackend().poll(e, waitMillis);
}

// Live events are always drained so that the window stays responsive; they steer the
// engine only when the feed is live. A poll takes one change per key and one of the
// buttons: a quick tap is seen pressed by one poll and released by the next.
void DrainBackend(std::vector<InputEvent>* log, std::int32_t waitMillis, bool* got) {
    std::bitset<256> changed;
    bool buttonsChanged = false;
    std::int32_t mx = 0, my = 0;
    InputEvent e{};
    while (NextLive(&e, waitMillis)) {
        // Only the first poll may wait; the following ones just empty what is already there.
        waitMillis = 0;
        if (feed.setup.source != FEED_LIVE) continue;
        if (e.kind == InputEvent::KEY) {
            if (changed[e.code]) {
                // Put back at the front, so it comes before anything still in the backend and the
                // order is kept. If a key goes down and up within one poll, the down is applied
                // now and the up opens the next poll.
                feed.heldOver.push_front(e);
                break;
            }
            changed[e.code] = true;
        } else if (e.kind != InputEvent::MOUSE) {
            // A pad's change steers at once.
        } else if (e.buttons != ReadMouse(&mx, &my)) {
            if (buttonsChanged) {
                feed.heldOver.push_front(e);
                break;
            }
            buttonsChanged = true;
        }
        Apply(e, log);
        if (got) *got = true;
    }
}

}  // namespace

FeedPosition CurrentFeedPosition() {
    FeedPosition p;
    p.pending.assign(feed.pending.begin(), feed.pending.end());
    p.playIndex = feed.playIndex;
    return p;
}

void SetFeedPosition(const FeedPosition& position) {
    // Only the position is put back; the setup, and with it the recording being played, stays as
    // it is.
    feed.pending.assign(position.pending.begin(), position.pending.end());
    feed.playIndex = position.playIndex;
}

std::int64_t LastScriptFrame(const std::vector<ScriptEvent>& script) {
    // Relies on the script being in frame order, as the taking of events in BeginFrameInput does.
    return script.empty() ? -1 : script.back().frame;
}

bool StartInputFeed(const FeedSetup& setup, std::string* error) {
    feed = Feed{};
    feed.setup = setup;
    feed.pending.assign(setup.script.begin(), setup.script.end());
    if (!setup.recordPath.empty()) {
        feed.recordWork = RecordingWorkPath(setup.recordPath);
        // When the work path is the target itself it is opened for appending, so what is already
        // there is not cut off.
        feed.record = std::fopen(feed.recordWork.c_str(), feed.recordWork == setup.recordPath ? "a" : "w");
        if (!feed.record) {
            *error = "cannot write the recording " + setup.recordPath;
            return false;
        }
    }
    if (setup.source == FEED_PLAYBACK) {
        SetTickReplay(true);
        const auto& frames = setup.recording.frames;
        // A first entry with a negative frame number holds what happened during start-up: its
        // ticks are fed now, before any pass, and playing goes on from entry 1.
        if (!frames.empty() && frames[0].frame < 0) {
            FeedTicks(frames[0].ticks);
            if (!frames[0].saves.empty()) {
                feed.playSaves = frames[0].saves;
                feed.playSavesFrame = -1;
            }
            feed.playIndex = 1;
        }
        // Finds the last entry that loads, kept as one past its index: a load in entry 4 gives 5.
        // InputFeedEnded does not end the run before playIndex has got that far.
        for (std::size_t i = 0; i < frames.size(); ++i)
            for (const RecordedSave& save : frames[i].saves)
                if (save.load) feed.lastLoadIndex = i + 1;
    }
    // Frame -1 collects what is logged between here and the first pass.
    StartRecordedFrame(-1);
    feed.started = true;
    return true;
}

namespace {

// The form, then the settings the replay steers with ("setting" lines, comments left out).
void WriteRecordingHeader() {
    std::fputs(RECORDING_HEADER, feed.record);
    std::istringstream lines(feed.setup.recordSettings);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#') std::fprintf(feed.record, "setting %s\n", line.c_str());
}

}  // namespace

// Closes the previous frame's record and opens this one, then applies the frame's events from the
// chosen source. It must run before the pass's ticks, because played ticks are handed over here
// and recorded ones are logged into the new frame.
void BeginFrameInput(std::int64_t frame) {
    if (!feed.started) return;
    if (!feed.framesBegun && feed.record) WriteRecordingHeader();
    feed.framesBegun = true;
    // The previous frame is written only now because its waits, steps and saves are added after
    // its own BeginFrameInput. The first call writes the start-up frame, so the header has to go
    // out before it.
    FlushFrame();
    StartRecordedFrame(frame);
    if (VirtualTimeInUse()) SetVirtualFrame(frame);
    std::vector<InputEvent>* log = &feed.current.events;
    DrainBackend(log, 0, nullptr);
    switch (feed.setup.source) {
        case FEED_LIVE: break;
        case FEED_SCRIPT:
            // Events of earlier frames not yet taken are applied too: at frame 5, entries for 3
            // and 5 both go in, in script order.
            while (!feed.pending.empty() && feed.pending.front().frame <= frame) {
                Apply(feed.pending.front().event, log);
                feed.pending.pop_front();
            }
            break;
        case FEED_PLAYBACK: {
            // Waits the previous frame did not use up must not be answered in this one.
            feed.playWaits.clear();
            const auto& frames = feed.setup.recording.frames;
            while (feed.playIndex < frames.size() && frames[feed.playIndex].frame < frame) ++feed.playIndex;
            if (feed.playIndex < frames.size() && frames[feed.playIndex].frame == frame) {
                const RecordedFrame& f = frames[feed.playIndex++];
                // From form 2 on, a missing step count is played as 0 ticks; an older form gives
                // -1, which makes PlayedFrameSteps return false.
                feed.playSteps = feed.setup.recording.form >= 2 ? (f.steps < 0 ? 0 : f.steps) : -1;
                feed.playFraction = f.fraction;
                feed.playFixed = f.fixedTicks;
                for (const InputEvent& e : f.events) Apply(e, log);
                feed.playWaits.assign(f.waits.begin(), f.waits.end());
                if (!f.saves.empty()) {
                    feed.playSaves = f.saves;
                    feed.playSavesFrame = f.frame;
                }
                FeedTicks(f.ticks);
            } else {
                // A frame the recording does not list had no events: it plays with no ticks
                // instead of repeating the last frame's values.
                feed.playSteps = feed.setup.recording.form >= 2 ? 0 : -1;
                feed.playFraction = 0;
                FeedTicks({});
            }
            break;
        }
    }
    // The interrupt request is tested first, so it is taken even on a frame where the Esc frame is
    // reached as well.
    if (TakeInterruptRequest() || (feed.setup.escFrame >= 0 && frame >= feed.setup.escFrame)) ApplyEsc(log);
}

// Takes input in the middle of a frame, for a caller that is waiting. False means that nothing
// more will come and the wait should end; a live wait that runs out of time still returns true.
bool WaitInput() {
    if (!feed.started) return false;
    std::vector<InputEvent> taken;
    bool more = true;
    bool got = false;
    switch (feed.setup.source) {
        case FEED_LIVE:
            // Headless, nothing can arrive: the wait ends.
            if (&ActiveBackend() == OpenHeadlessBackend()) {
                more = false;
                break;
            }
            DrainBackend(&taken, feed.setup.waitMillis, &got);
            break;
        case FEED_SCRIPT:
            DrainBackend(nullptr, 0, nullptr);
            if (feed.pending.empty()) {
                more = false;
            } else {
                // The event's frame number is not looked at: each wait takes the next one, or a
                // script meant for later frames could leave the wait hanging.
                Apply(feed.pending.front().event, &taken);
                feed.pending.pop_front();
            }
            break;
        case FEED_PLAYBACK:
            DrainBackend(nullptr, 0, nullptr);
            if (feed.playWaits.empty()) {
                more = false;
            } else {
                for (const InputEvent& e : feed.playWaits.front()) Apply(e, &taken);
                feed.playWaits.pop_front();
            }
            break;
    }
    if (TakeInterruptRequest()) {
        ApplyEsc(&taken);
        more = false;
    }
    // One group per wait that took something, so playback can answer each call with one group.
    if (feed.record && !taken.empty()) feed.current.waits.push_back(taken);
    return more;
}

// When it returns false the three outputs are left untouched.
bool PlayedFrameSteps(std::int32_t* ticks, std::int32_t* fraction, bool* fixedTicks) {
    if (!feed.started || feed.setup.source != FEED_PLAYBACK || feed.playSteps < 0) return false;
    *ticks = feed.playSteps;
    *fraction = feed.playFraction;
    *fixedTicks = feed.playFixed;
    return true;
}

void RecordSave(bool load, const std::vector<std::uint8_t>& bytes) {
    if (!feed.started || !feed.record) return;
    // Only a load keeps its bytes, since the replay needs them to restore the same state; a save
    // is just marked as having happened.
    feed.current.saves.push_back(RecordedSave{load, load ? bytes : std::vector<std::uint8_t>{}});
}

std::vector<RecordedSave> TakePlayedSaves(std::int64_t frame) {
    if (!PlayingRecording() || feed.playSavesFrame != frame) return {};
    // Cleared so that the saves are handed out once, and so that InputFeedEnded no longer holds
    // the run open for them.
    feed.playSavesFrame = -2;
    return std::move(feed.playSaves);
}

bool FeedAskedToEnd() { return feed.started && feed.endAsked; }

bool PlayingRecording() { return feed.started && feed.setup.source == FEED_PLAYBACK; }

bool PlayedRunStartsByClock() {
    if (!PlayingRecording() || feed.setup.recording.form < 2) return false;
    // The first entry from frame 0 on decides; a start-up entry with a negative number is passed
    // over.
    for (const RecordedFrame& f : feed.setup.recording.frames)
        if (f.frame >= 0) return f.fixedTicks;
    return false;
}

// Goes into the frame still open, which the next BeginFrameInput or Finish writes out.
void RecordFrameSteps(std::int32_t ticks, std::int32_t fraction, bool fixedTicks) {
    feed.current.steps = ticks;
    feed.current.fraction = fraction;
    feed.current.fixedTicks = fixedTicks;
}

bool InputFeedEnded(std::int64_t frame) {
    if (feed.setup.source != FEED_PLAYBACK) return false;
    const Recording& r = feed.setup.recording;
    // A load still to come may take the run back to earlier frames.
    if (feed.playIndex < feed.lastLoadIndex || feed.playSavesFrame != -2) return false;
    // With a recorded end of 120 the run ends at frame 120; without one, and with 119 as the last
    // listed frame, it also ends at 120, the first frame past the list.
    if (r.endFrame >= 0) return frame >= r.endFrame;
    return r.frames.empty() || frame > r.frames.back().frame;
}

namespace {

// The shared end of both finish calls. They differ only for a recording whose first frame never
// began: a normal end keeps it, as a header, the start-up frame and an end line, while a fatal
// error drops it.
bool Finish(std::int64_t endFrame, bool keepUnbegun) {
    if (!feed.started) return true;
    SetTickLog(nullptr);
    bool written = true;
    if (feed.record && !feed.framesBegun) {
        if (keepUnbegun) {
            WriteRecordingHeader();
        } else {
            // The run failed before its first frame: nothing was recorded, and a recording
            // already at the path stays as it was.
            std::fclose(feed.record);
            feed.record = nullptr;
            if (feed.recordWork != feed.setup.recordPath) std::remove(feed.recordWork.c_str());
        }
    }
    if (feed.record) {
        FlushFrame();
        std::fprintf(feed.record, "end %lld\n", static_cast<long long>(endFrame));
        written = std::fflush(feed.record) == 0 && std::ferror(feed.record) == 0;
        // The close comes first in the expression so that it happens even after a failed flush;
        // its own failure counts too, as must be known before the rename.
        written = std::fclose(feed.record) == 0 && written;
        feed.record = nullptr;
        const bool direct = feed.recordWork == feed.setup.recordPath;
        written = written && (direct || std::rename(feed.recordWork.c_str(), feed.setup.recordPath.c_str()) == 0);
        if (!written) {
            // Only the separate work file is removed; a recording written in place keeps what
            // reached it.
            if (!direct) std::remove(feed.recordWork.c_str());
            std::fprintf(stderr, "zav: the recording %s could not be written\n", feed.setup.recordPath.c_str());
        }
    }
    if (feed.setup.source == FEED_PLAYBACK) SetTickReplay(false);
    // A second finish returns true at once and touches nothing.
    feed.started = false;
    return written;
}

}  // namespace

bool FinishInputFeed(std::int64_t endFrame) { return Finish(endFrame, true); }

bool FinishInputFeedAfterFatalError(std::int64_t endFrame) { return Finish(endFrame, false); }

// Reads only the setup, which Finish leaves in place, so it still answers after the feed has been
// finished.
bool PlaybackIncomplete() { return feed.setup.source == FEED_PLAYBACK && feed.setup.recording.endFrame < 0; }
