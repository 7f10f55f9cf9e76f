// Writing and reading recordings.
#include "shell/recording.h"

#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "platform/host.h"
#include "shell/savefile.h"
#include "shell/script.h"

namespace {

constexpr char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs three bytes into 24 bits and takes four 6-bit digits from the top. A last group of n bytes
// gives n + 1 digits and is filled up with "=": the single byte 0x4D becomes 0x4D0000, digits 19
// and 16, so "TQ==".
std::string ToBase64(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        std::uint32_t v = std::uint32_t{bytes[i]} << 16;
        if (n > 1) v |= std::uint32_t{bytes[i + 1]} << 8;
        if (n > 2) v |= bytes[i + 2];
        for (std::size_t k = 0; k < 4; ++k) out += k <= n ? BASE64[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

// False for text that is not whole base64 (its length a multiple of 4, "=" only at the end).
bool FromBase64(const std::string& text, std::vector<std::uint8_t>* bytes) {
    // Empty text passes this test and gives true with no bytes.
    if (text.size() % 4 != 0) return false;
    bytes->clear();
    bytes->reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t v = 0;
        int padding = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // strchr also finds the terminating null of the alphabet, so a null character in the
            // text has to be ruled out first or it would count as digit 64.
            const char* at = c ? std::strchr(BASE64, c) : nullptr;
            // Padding is taken only as the third or fourth character of the last group. Once one
            // "=" was seen, a digit after it fails through the padding test below, so "TQ=A" is
            // refused.
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                ++padding;
            } else if (!at || padding) {
                return false;
            } else {
                v |= static_cast<std::uint32_t>(at - BASE64);
            }
            // Padding shifts too, so the first byte always ends up in bits 16 to 23. For "TQ=="
            // the value goes 19, 1232, 78848, 5046272, which is 0x4D0000 again.
            v <<= k < 3 ? 6 : 0;
        }
        bytes->push_back(static_cast<std::uint8_t>(v >> 16));
        if (padding < 2) bytes->push_back(static_cast<std::uint8_t>(v >> 8));
        if (padding < 1) bytes->push_back(static_cast<std::uint8_t>(v));
    }
    return true;
}

}  // namespace

// The work file lies beside its target, under a name that holds the process id, so two running
// processes writing the same recording do not share it. A target that does not exist yet also gets
// a work name.
std::string RecordingWorkPath(const std::string& path) {
    // A device or a pipe is written directly: nothing may be renamed over it.
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) return path;
    return path + ".tmp" + std::to_string(PlatformProcessId());
}

std::string FormatInputEvent(const InputEvent& event) {
    if (event.kind == InputEvent::PAD_BUTTON || event.kind == InputEvent::PAD_AXIS) return FormatPadEvent(event) + "\n";
    if (event.kind == InputEvent::MOUSE)
        return "mouse " + std::to_string(event.dx) + " " + std::to_string(event.dy) + " " +
               std::to_string(event.buttons) + "\n";
    return std::string(event.down ? "down " : "up ") + KeyCodeName(event.code) + "\n";
}

// The order of the lines matters to ParseRecording: the frame's own events must come before the
// first "wait", because after it every event goes to the latest wait until the next "frame".
std::string FormatRecordedFrame(const RecordedFrame& frame) {
    std::string text = "frame " + std::to_string(frame.frame) + "\n";
    for (const InputEvent& e : frame.events) text += FormatInputEvent(e);
    for (const auto& wait : frame.waits) {
        text += "wait\n";
        for (const InputEvent& e : wait) text += FormatInputEvent(e);
    }
    // A negative step count means the frame has no step, and no line is written for it.
    if (frame.steps >= 0)
        text += "step " + std::to_string(frame.steps) + " " + std::to_string(frame.fraction) +
                (frame.fixedTicks ? " 1\n" : " 0\n");
    if (!frame.ticks.empty()) {
        text += "ticks";
        for (std::uint32_t t : frame.ticks) {
            text += ' ';
            text += std::to_string(t);
        }
        text += "\n";
    }
    for (const RecordedSave& save : frame.saves) text += save.load ? "load " + ToBase64(save.bytes) + "\n" : "save\n";
    return text;
}

// Reads line by line and stops at the first bad one, giving its number and an empty recording, so
// a caller never gets half of one. Text without any lines gives an empty recording and no error.
RecordingParse ParseRecording(const std::string& text) {
    RecordingParse result;
    Recording& r = result.recording;
    std::istringstream lines(text);
    std::string line;
    bool inWait = false;
    for (int number = 1; std::getline(lines, line); ++number) {
        // Settings are taken from the raw line, before it is split into words, so their spacing
        // survives. They must precede the first frame; a later one falls through and fails as an
        // unknown line.
        if (line.rfind("setting ", 0) == 0 && r.frames.empty()) {
            r.settings += line.substr(8) + "\n";
            continue;
        }
        const std::vector<std::string> w = LineWords(line);
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            result.error = "line " + std::to_string(number) + ": " + why;
            result.recording = Recording{};
            return result;
        };
        // An end frame of 0 or more doubles as the mark that "end" was read, which is why that
        // line does not accept a negative number. Blank lines may still follow.
        if (r.endFrame >= 0) return fail("nothing may follow \"end\"");
        const std::string& verb = w[0];
        std::int64_t n = 0;
        if (verb == "zav-recording") {
            if (w.size() != 2 || !ParseNumber(w[1], 1, INT32_MAX, &n)) return fail("expected \"zav-recording N\"");
            // The form is checked as soon as it is read, so a newer recording is refused for its
            // form and not for some later line this parser does not know.
            if (n > RECORDING_FORM)
                return fail("a recording of form " + std::to_string(n) + ", newer than this engine reads (" +
                            std::to_string(RECORDING_FORM) + ")");
            if (!r.frames.empty()) return fail("\"zav-recording\" comes first");
            r.form = static_cast<std::int32_t>(n);
            continue;
        }
        if (verb == "frame") {
            if (w.size() != 2 || !ParseNumber(w[1], -1, INT32_MAX, &n)) return fail("expected \"frame N\"");
            // After a load the frames count on from the save's, which may be an earlier one.
            const bool loaded = !r.frames.empty() && !r.frames.back().saves.empty() && r.frames.back().saves.back().load;
            if (!r.frames.empty() && n <= r.frames.back().frame && !loaded) return fail("frames must increase");
            r.frames.push_back(RecordedFrame{});
            r.frames.back().frame = n;
            inWait = false;
            continue;
        }
        if (verb == "end") {
            if (w.size() != 2 || !ParseNumber(w[1], 0, INT32_MAX, &n)) return fail("expected \"end N\"");
            r.endFrame = n;
            continue;
        }
        if (r.frames.empty()) return fail("a recording starts with \"frame\"");
        RecordedFrame& f = r.frames.back();
        if (verb == "wait") {
            if (w.size() != 1) return fail("expected \"wait\" alone");
            // Each "wait" opens a new batch, and one without events is kept, so the number of
            // waits in the frame survives a round trip.
            f.waits.emplace_back();
            inWait = true;
        } else if (verb == "step") {
            std::int64_t fraction = 0, fixed = 0;
            if (w.size() != 4 || !ParseNumber(w[1], 0, 1000000, &n) || !ParseNumber(w[2], 0, 65535, &fraction) ||
                !ParseNumber(w[3], 0, 1, &fixed))
                return fail("expected \"step TICKS FRACTION 0|1\"");
            // A second "step" line in the same frame replaces the first, whereas "ticks" lines add
            // to what is there.
            f.steps = static_cast<std::int32_t>(n);
            f.fraction = static_cast<std::int32_t>(fraction);
            f.fixedTicks = fixed != 0;
        } else if (verb == "save") {
            if (w.size() != 1) return fail("expected \"save\" alone");
            f.saves.push_back(RecordedSave{});
        } else if (verb == "load") {
            RecordedSave save{true, {}};
            if (w.size() != 2 || !FromBase64(w[1], &save.bytes)) return fail("expected \"load BASE64\"");
            // The save is decoded only as a check and the result is dropped; the frame keeps the
            // raw bytes. A damaged save is thus reported with its line number while parsing.
            SaveFile file;
            std::string why;
            if (!DecodeSave(save.bytes, &file, &why)) return fail("the save it loads " + why);
            f.saves.push_back(std::move(save));
        } else if (verb == "ticks") {
            for (std::size_t i = 1; i < w.size(); ++i) {
                // The number is read as 64 bits wide, so the whole unsigned 32-bit range can be
                // checked before it is narrowed.
                if (!ParseNumber(w[i], 0, UINT32_MAX, &n)) return fail("tick counts are unsigned 32-bit numbers");
                f.ticks.push_back(static_cast<std::uint32_t>(n));
            }
        } else if (verb == "down" || verb == "up" || verb == "mouse" || verb == "pad") {
            // Starts zeroed, so the fields that a kind of event does not use have a fixed value.
            InputEvent e{};
            if (verb == "pad") {
                if (w.size() != 3 || !ParsePadEvent(w[1], w[2], &e))
                    return fail("expected \"pad BUTTON down|up\" or \"pad AXIS VALUE\"");
            } else if (verb == "mouse") {
                if (w.size() != 4 || !ParseMouseEvent(w[1], w[2], w[3], &e))
                    return fail("expected \"mouse DX DY BUTTONS\"");
            } else {
                // A wrong number of words becomes -1 here, so it shares the failure below with a
                // name that has no code.
                const std::int32_t code = w.size() == 2 ? KeyCodeByName(w[1]) : -1;
                if (code < 0) return fail("expected \"" + verb + " CODE\"");
                e.kind = InputEvent::KEY;
                e.code = static_cast<std::uint8_t>(code);
                e.down = verb == "down" ? 1 : 0;
            }
            (inWait ? f.waits.back() : f.events).push_back(e);
        } else {
            return fail("unknown line \"" + verb + "\"");
        }
    }
    // A missing "end" line is no error: the end frame then keeps its initial value.
    return result;
}
