// The settings file.
#include "shell/settings.h"

#include <toml++/toml.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "shell/files.h"

namespace {

// Converts settings between TOML text and the Settings struct. LoadSettings fetches the file and
// ParseSettings fills a fresh Settings, handing it over once the whole text has proved good;
// EncodeSettings and SaveSettings go the other way. A bad key or value travels as one Problem, a
// key and a reason, which ParseSettings turns into a single line for the user. The preset must be
// settled before the bindings, because these replace the preset's inputs action by action.
struct Problem {
    std::string key, why;
};

// Reads one table's keys into the settings; a key the table does not know is a problem.
class Reader {
public:
    // The table is held by reference and must outlive the reader. The prefix, such as "mouse.",
    // completes the key's name in a message.
    Reader(const toml::table& table, std::string prefix) : table_(table), prefix_(std::move(prefix)) {}

    // Like the other getters, this leaves *out alone when the key is missing, so the caller puts
    // the default there first. The result is the reader's state so far, not whether the key was
    // found, which lets calls be chained with &&.
    bool Flag(const char* key, bool* out) {
        const toml::node* node = Take(key);
        if (!node) return ok_;
        // Only true or false: a number (`autosave = 3`) is refused, not read as on.
        if (const auto* v = node->as_boolean()) *out = v->get();
        else Fail(key, "is not true or false");
        return ok_;
    }
    bool Whole(const char* key, std::int32_t lo, std::int32_t hi, std::int32_t* out) {
        const toml::node* node = Take(key);
        if (!node) return ok_;
        // value() also converts from other kinds where nothing is lost, so the kind is tested
        // first; otherwise a value such as true could pass for a number.
        const auto v = node->is_integer() ? node->value<std::int64_t>() : std::nullopt;
        // The range is checked in 64 bits before narrowing, so a huge number cannot wrap into it.
        if (!v) Fail(key, "is not a whole number");
        else if (*v < lo || *v > hi) Fail(key, "is not from " + std::to_string(lo) + " to " + std::to_string(hi));
        else *out = static_cast<std::int32_t>(*v);
        return ok_;
    }
    // A number with a fraction, kept in 16.16 fixed point so that runs repeat exactly.
    bool Fraction(const char* key, double lo, double hi, Fixed* out) {
        const toml::node* node = Take(key);
        if (!node) return ok_;
        // Integers count as numbers here: 2 is read as 2.0. In fixed point 1.5 becomes 98304.
        const auto v = node->is_number() ? node->value<double>() : std::nullopt;
        // TOML can spell nan and inf. A nan would slip through both range comparisons, which are
        // false for it, and reach lround.
        if (!v || !std::isfinite(*v)) Fail(key, "is not a number");
        else if (*v < lo || *v > hi) {
            std::ostringstream range;
            range << "is not from " << lo << " to " << hi;
            Fail(key, range.str());
        } else
            *out = static_cast<Fixed>(std::lround(*v * 65536.0));
        return ok_;
    }
    bool Text(const char* key, std::string* out) {
        const toml::node* node = Take(key);
        if (!node) return ok_;
        if (const auto v = node->value<std::string>()) *out = *v;
        else Fail(key, "is not a text in quotes");
        return ok_;
    }
    // Every key of the table must have been taken.
    bool Finish(const std::vector<std::string>& known) {
        // The keys read so far are not tracked: `known` must name every key the caller reads, or a
        // valid setting would be refused as soon as a file contains it.
        for (const auto& [key, node] : table_) {
            bool seen = false;
            for (const std::string& k : known) seen = seen || k == key.str();
            if (!seen && ok_) Fail(std::string(key.str()), "is not a setting ZAV knows");
        }
        return ok_;
    }
    void Fail(const std::string& key, const std::string& why) {
        // The first problem is kept; later ones change nothing.
        if (ok_) problem_ = {prefix_ + key, why};
        ok_ = false;
    }
    const Problem& problem() const { return problem_; }
    bool ok() const { return ok_; }

private:
    const toml::node* Take(const char* key) { return table_.get(key); }
    const toml::table& table_;
    std::string prefix_;
    bool ok_ = true;
    Problem problem_;
};

bool ReadBindings(const toml::table& table, Preset preset, Bindings* bindings, Problem* problem) {
    *bindings = PresetBindings(preset);
    // Actions the table leaves out keep the preset's inputs. On failure *bindings may be partly
    // changed, so the caller must discard it, as ParseSettings does with its local copy.
    for (const auto& [key, node] : table) {
        const std::string name(key.str());
        const Action action = ActionFromName(name);
        if (action == Action::Count) {
            *problem = {"bindings." + name, "is not an action ZAV knows"};
            return false;
        }
        std::vector<Input> inputs;
        // Converts one name and appends it, or fills *problem; a value that is not a string and an
        // unknown name get different reasons.
        auto add = [&](const toml::node& item) {
            const auto text = item.value<std::string>();
            Input input;
            if (!text || !InputFromName(*text, &input)) {
                *problem = {"bindings." + name,
                            text ? "names \"" + *text + "\", which is no key, mouse or pad button"
                                 : std::string("is not a key name in quotes")};
                return false;
            }
            inputs.push_back(input);
            return true;
        };
        // A single name may stand without brackets. An empty list adds nothing and so leaves the
        // action with no input.
        if (const toml::array* list = node.as_array()) {
            for (const toml::node& item : *list)
                if (!add(item)) return false;
        } else if (!add(node)) {
            return false;
        }
        // The list replaces the preset's inputs for this action rather than adding to them.
        bindings->of(action) = std::move(inputs);
    }
    return true;
}

const toml::table* SubTable(const toml::table& root, const char* name, Problem* problem) {
    const toml::node* node = root.get(name);
    if (!node) return nullptr;
    // A null result means either a missing table, which is fine, or a value of another kind;
    // *problem alone tells them apart, so the caller has to look at it.
    if (!node->is_table()) *problem = {name, "is not a table ([" + std::string(name) + "])"};
    return node->as_table();
}

}  // namespace

std::string UserSettingsPath() {
    // A variable that is set but empty counts as unset; otherwise the path would start at the root
    // folder.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return std::string(xdg) + "/zav/zav.toml";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config/zav/zav.toml";
    return "";
}

bool ParseSettings(const std::string& text, const std::string& fileName, Settings* settings, std::string* problem) {
    // All reading goes into this copy, so *settings is untouched on every failing path.
    Settings s;
    Problem p;
    // The message is built from `p` at the time of the call, so `p` must be filled first; the
    // returns below do both with a comma expression.
    auto fail = [&] {
        *problem = fileName + ": " + p.key + " " + p.why + "; the defaults are used";
        return false;
    };
    toml::table root;
    try {
        root = toml::parse(text, fileName);
    } catch (const toml::parse_error& error) {
        const auto& where = error.source().begin;
        *problem = fileName + ":" + std::to_string(where.line) + ": " + std::string(error.description()) +
                   "; the defaults are used";
        return false;
    }
    Reader top(root, "");
    // Starting from the default preset's name lets a file without the key pass the same name
    // check.
    std::string preset = PresetName(s.preset);
    if (!top.Text("preset", &preset)) return p = top.problem(), fail();
    if (!PresetFromName(preset, &s.preset)) return p = {"preset", "is not \"classic\" or \"modern\""}, fail();
    // Needed even when there is no [bindings] table: choosing a preset alone must bring its keys
    // along.
    s.bindings = PresetBindings(s.preset);
    // The tables' names are keys of the root too, so a new table has to be added to this list as
    // well as read below.
    if (!top.Finish({"preset", "bindings", "mouse", "gamepad", "screen", "sound", "game"}))
        return p = top.problem(), fail();
    const toml::table* bindings = SubTable(root, "bindings", &p);
    const toml::table* mouse = SubTable(root, "mouse", &p);
    const toml::table* pad = SubTable(root, "gamepad", &p);
    const toml::table* screen = SubTable(root, "screen", &p);
    const toml::table* sound = SubTable(root, "sound", &p);
    const toml::table* game = SubTable(root, "game", &p);
    // One check serves all six lookups, since SubTable fills `p` for a value that is not a table
    // and otherwise leaves it alone.
    if (!p.key.empty()) return fail();
    if (bindings && !ReadBindings(*bindings, s.preset, &s.bindings, &p)) return fail();
    if (mouse) {
        Reader r(*mouse, "mouse.");
        // The chain stops at the first bad value, and the unknown keys are checked last. Its own
        // result is dropped because r.ok() says the same.
        r.Flag("enabled", &s.mouse.enabled) && r.Fraction("sensitivity", 0.05, 20.0, &s.mouse.sensitivity) &&
            r.Flag("invert", &s.mouse.invert) && r.Finish({"enabled", "sensitivity", "invert"});
        if (!r.ok()) return p = r.problem(), fail();
    }
    if (pad) {
        Reader r(*pad, "gamepad.");
        r.Fraction("dead_zone", 0.0, 0.95, &s.pad.deadZone) && r.Fraction("sensitivity", 0.05, 20.0, &s.pad.sensitivity) &&
            r.Finish({"dead_zone", "sensitivity"});
        if (!r.ok()) return p = r.problem(), fail();
    }
    if (screen) {
        Reader r(*screen, "screen.");
        // The flag is read into a local because the setting has a third state, not chosen, which a
        // bool cannot hold. The field is set further down, and only if the file has the key.
        bool vsync = s.WaitsForDisplay();
        const bool vsyncGiven = screen->contains("vsync");
        r.Whole("res", 1, 8, &s.screen.res) && r.Flag("wide", &s.screen.wide) &&
            r.Whole("threads", 0, 16, &s.screen.threads) && r.Whole("scale", 0, 16, &s.screen.scale) &&
            r.Flag("fullscreen", &s.screen.fullscreen) && r.Flag("vsync", &vsync) &&
            r.Finish({"res", "wide", "threads", "scale", "fullscreen", "vsync"});
        if (!r.ok()) return p = r.problem(), fail();
        if (vsyncGiven) s.screen.vsync = vsync ? 1 : 0;
    }
    if (sound) {
        Reader r(*sound, "sound.");
        r.Whole("volume", 0, 100, &s.sound.volume) && r.Flag("muted", &s.sound.muted) && r.Finish({"volume", "muted"});
        if (!r.ok()) return p = r.problem(), fail();
    }
    if (game) {
        Reader r(*game, "game.");
        // As with vsync, the default shown by Autosaves() must not be stored as though the player
        // had chosen it.
        bool autosave = s.Autosaves();
        r.Flag("autosave", &autosave) && r.Finish({"autosave"});
        if (!r.ok()) return p = r.problem(), fail();
        if (game->contains("autosave")) s.game.autosave = autosave ? 1 : 0;
    }
    *settings = std::move(s);
    return true;
}

bool LoadSettings(const std::string& path, Settings* settings, std::string* problem) {
    std::error_code ec;
    // A missing file is no problem: *settings stays as the caller passed it. If the existence
    // check itself fails, the read below is tried and supplies the reason.
    if (!std::filesystem::exists(path, ec) && !ec) return true;
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(path, &bytes, &error, 1u << 20)) {
        *problem = path + ": " + error + "; the defaults are used";
        *settings = Settings{};
        return false;
    }
    // ParseSettings leaves *settings alone on failure, so the reset here is what makes the
    // message's "defaults are used" true.
    if (!ParseSettings(std::string(bytes.begin(), bytes.end()), path, settings, problem)) {
        *settings = Settings{};
        return false;
    }
    return true;
}

std::string EncodeSettings(const Settings& s) {
    std::ostringstream out;
    auto fraction = [](Fixed v) {
        std::ostringstream t;
        t << static_cast<double>(v) / 65536.0;
        std::string text = t.str();
        // A whole value prints without a point, so 2 becomes "2.0" and stays a TOML float. Text
        // with an exponent is left alone, since "1e-05.0" would not be a number.
        if (text.find('.') == std::string::npos && text.find('e') == std::string::npos) text += ".0";
        return text;
    };
    auto flag = [](bool v) { return v ? "true" : "false"; };
    out << "# ZAV's settings. The menu writes this file; the command line overrides it for a run.\n";
    // This must come before the first [table] header, because TOML assigns every key after a
    // header to that table.
    out << "preset = \"" << PresetName(s.preset) << "\"\n\n";
    out << "# Actions bound otherwise than the preset binds them: action = [\"key\", \"mouse1\", \"pad_a\"]\n";
    out << "[bindings]\n";
    const Bindings preset = PresetBindings(s.preset);
    for (std::size_t i = 0; i < ACTION_COUNT; ++i) {
        // Reading starts from the same preset, so unchanged actions come back without being
        // listed. An action with its inputs removed differs from the preset and is written as an
        // empty list, which reads back as unbound.
        if (s.bindings.inputs[i] == preset.inputs[i]) continue;
        out << ActionName(static_cast<Action>(i)) << " = [";
        for (std::size_t k = 0; k < s.bindings.inputs[i].size(); ++k)
            out << (k ? ", " : "") << '"' << InputName(s.bindings.inputs[i][k]) << '"';
        out << "]\n";
    }
    out << "\n[mouse]\nenabled = " << flag(s.mouse.enabled) << "\nsensitivity = " << fraction(s.mouse.sensitivity)
        << "\ninvert = " << flag(s.mouse.invert) << "\n";
    out << "\n[gamepad]\ndead_zone = " << fraction(s.pad.deadZone) << "\nsensitivity = " << fraction(s.pad.sensitivity)
        << "\n";
    out << "\n[screen]\nres = " << s.screen.res << "\nwide = " << flag(s.screen.wide) << "\nthreads = " << s.screen.threads
        << "\nscale = " << s.screen.scale << "\nfullscreen = " << flag(s.screen.fullscreen) << "\n";
    // A negative value means not chosen; leaving the line out keeps it so on the next read. It
    // must be written before [sound] opens, while [screen] is still the current table.
    if (s.screen.vsync >= 0) out << "vsync = " << flag(s.screen.vsync != 0) << "\n";
    out << "\n[sound]\nvolume = " << s.sound.volume << "\nmuted = " << flag(s.sound.muted) << "\n";
    // Here the header goes with its one key, so an unchosen autosave leaves no [game] table at
    // all.
    if (s.game.autosave >= 0) out << "\n[game]\nautosave = " << flag(s.game.autosave != 0) << "\n";
    return out.str();
}

bool SaveSettings(const std::string& path, const Settings& settings, std::string* error) {
    // The span below only views these bytes, so the text needs a variable that lives until the
    // write returns.
    const std::string text = EncodeSettings(settings);
    return WriteFileAtomically(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), error,
                               true);
}
