// Recordings: per frame, the input changes taken at its start, the changes taken by
// each wait inside it (the debug screen), and the tick counts GetTicks returned; then
// the frame at which the run ended. Written and read as text:
//
//   frame 12          the frame's start
//   down 0x3C         changes: "down CODE", "up CODE", "mouse DX DY BUTTONS"
//   wait              one wait that took changes; its changes follow
//   ticks 40 41       the tick counts seen during the frame
//   step 1 32768 1    the world ticks the frame ran, the fraction of a tick past the last
//                     one it was drawn at (16.16), and 1 where the world ticked by the
//                     clock, 0 where once a frame (form 2)
//   save              a save was made after the frame (a replay writes nothing)
//   load BASE64       a save was loaded after the frame: the save's bytes, in base64, so
//                     that the replay loads the same; the frames after it count on from
//                     the save's frame (they may go back)
//   end 13            the run ended before frame 13
//
// "frame -1" holds what happened before the first frame. Before it, "setting LINE" lines
// hold the preset, bindings and sensitivities the run was made with, as lines of the
// settings file: the replay steers with them, whatever settings it finds. The first line names the form:
// "zav-recording 2"; a file without it is of the first form, whose frames each ran one
// tick.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"

// A save or a load made between the frame and the next one.
struct RecordedSave {
    bool load = false;
    std::vector<std::uint8_t> bytes;  // the save a load read
};

struct RecordedFrame {
    std::int64_t frame = 0;
    std::vector<InputEvent> events;
    std::vector<std::vector<InputEvent>> waits;
    std::vector<std::uint32_t> ticks;
    std::int32_t steps = -1;    // world ticks run in the frame; -1: one, as in the first form
    std::int32_t fraction = 0;  // of a tick past the last one, 16.16
    bool fixedTicks = false;    // the world ticked by the clock
    std::vector<RecordedSave> saves;  // in the order they were made
};

struct Recording {
    std::vector<RecordedFrame> frames;  // in frame order, the first one -1
    std::int64_t endFrame = -1;         // -1: the recording stops without an end
    std::int32_t form = 1;
    std::string settings;  // "setting" lines: the controls' settings as the settings file's text
};

struct RecordingParse {
    Recording recording;
    std::string error;  // empty when the text is a valid recording
};

constexpr std::int32_t RECORDING_FORM = 2;
constexpr const char* RECORDING_HEADER = "zav-recording 2\n";

// The file a recording is written to while its run goes on ("FILE.tmpPID"); it is renamed
// to FILE when the run ends, so that the file a recording replaces stays whole until then
// and a killed run leaves only this file, which reads as an incomplete recording. For a
// FILE that exists and is not a regular file (a device, a pipe) it is FILE itself.
std::string RecordingWorkPath(const std::string& path);

std::string FormatRecordedFrame(const RecordedFrame& frame);
std::string FormatInputEvent(const InputEvent& event);
// A recording's text; a "load" line whose save is damaged is refused with its line.
RecordingParse ParseRecording(const std::string& text);
