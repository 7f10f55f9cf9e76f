// Where each frame's input comes from: the backend (live), an input script, or a
// recording being played back; and, optionally, a recording being written.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "shell/recording.h"
#include "shell/script.h"

enum FeedSource : std::uint8_t { FEED_LIVE, FEED_SCRIPT, FEED_PLAYBACK };

struct FeedSetup {
    FeedSource source = FEED_LIVE;
    std::vector<ScriptEvent> script;  // FEED_SCRIPT
    Recording recording;              // FEED_PLAYBACK
    std::int64_t escFrame = -1;       // Esc reads as held from this frame's controls on
    std::string recordPath;           // write a recording here ("" for none)
    std::string recordSettings;       // the controls' settings, as the settings file's text
    std::int32_t waitMillis = 100;    // how long one poll of a wait may wait for live input
};

// Starts the feed (and the recording). False, with *error set, when the recording
// cannot be written.
bool StartInputFeed(const FeedSetup& setup, std::string* error);
// At the start of frame f (the frame loop's passes counted from 0): the frame's input
// changes are taken, and with virtual time the clock moves to the frame.
void BeginFrameInput(std::int64_t frame);
// One poll of a wait (the debug screen): takes what input comes. False when the wait
// must end because no more input can come.
bool WaitInput();
// The world ticks the current frame ran in the recording being played, and its fraction;
// false when no recording of the second form is playing (the clock decides).
bool PlayedFrameSteps(std::int32_t* ticks, std::int32_t* fraction, bool* fixedTicks);
// Whether a recording is being played (its frames, not the clock, say how the world ticks),
// and whether its run ticked by the clock from the start.
bool PlayingRecording();
bool PlayedRunStartsByClock();
// What the current frame ran, for the recording being written.
void RecordFrameSteps(std::int32_t ticks, std::int32_t fraction, bool fixedTicks);
// A save or a load made between two passes, for the recording being written (a load
// with the bytes it read).
void RecordSave(bool load, const std::vector<std::uint8_t>& bytes);
// The saves and loads the recording being played made after the frame `frame`, once.
std::vector<RecordedSave> TakePlayedSaves(std::int64_t frame);
// True once the feed has pressed Esc itself (the frame count of -frames is drawn, or
// Ctrl+C): the run ends even while the menu or the pause holds the world.
bool FeedAskedToEnd();
// True when a played-back recording has ended before this frame.
bool InputFeedEnded(std::int64_t frame);
// Ends the recording with the frame at which the run ended and puts it in place. False,
// after saying so on standard error, when the recording could not be written whole.
bool FinishInputFeed(std::int64_t endFrame);
// The same after a fatal error; a run that failed before its first frame records nothing
// (an old recording at the path stays).
bool FinishInputFeedAfterFatalError(std::int64_t endFrame);
// True when the recording being played has no end line (a run that was cut short).
bool PlaybackIncomplete();
// Where the feed is in its script or recording: the events not yet taken. A snapshot of
// the run keeps it, so that the run restored from it is fed the same input again.
struct FeedPosition {
    std::vector<ScriptEvent> pending;
    std::size_t playIndex = 0;
};
FeedPosition CurrentFeedPosition();
void SetFeedPosition(const FeedPosition& position);
// The last event frame of the script (-1 for none).
std::int64_t LastScriptFrame(const std::vector<ScriptEvent>& script);
