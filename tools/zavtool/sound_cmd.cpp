// zavtool sound render NAME (DIR | --archive ARCHIVE) -o X.wav | sound list (DIR | --archive ARCHIVE)
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "archive/maintenance.h"
#include "sound/synth.h"
#include "sound/wav.h"
#include "zavtool/byte_io.h"
#include "zavtool/commands.h"
#include "zavtool/entry_name.h"
#include "zavtool/sound_source.h"

namespace fs = std::filesystem;

namespace {

// The sound sources of a content tree (DIR/sounds) or of a directory of them.
fs::path SoundsDir(const std::string& dir) {
    // The error_code overloads make a failed lookup count as "not a directory" instead of throwing
    // a filesystem exception.
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) throw ToolError(TOOL_USAGE, dir + ": no such directory");
    const fs::path sounds = fs::path(dir) / "sounds";
    // A content tree is recognised by its "sounds" subdirectory; a directory without one is taken
    // to hold the sources itself.
    return fs::is_directory(sounds, ec) ? sounds : fs::path(dir);
}

// Every effect by name: from the sources of a tree, or from an archive's entries.
std::map<std::string, EffectParams> Effects(const std::string& dir, const std::string& archive) {
    // Keys are lower case without extension from both origins, so lookups ignore case. The map's
    // order also makes the list come out sorted by name.
    std::map<std::string, EffectParams> effects;
    if (!archive.empty()) {
        std::vector<ArchiveMember> members;
        ArchiveResult read = ReadArchiveFile(archive, members);
        if (!read.ok()) throw ToolError(read.fault == ArchiveFault::INPUT ? TOOL_PROBLEMS : TOOL_USAGE, read.message);
        for (const ArchiveMember& m : members) {
            const std::string name = UpperCase(m.name);
            // Names of four characters or fewer are skipped first: they would leave no effect
            // name, and the substr below relies on the length.
            if (name.size() <= 4 || name.substr(name.size() - 4) != ".SFX") continue;
            EffectParams params{};
            std::string error;
            // One unreadable effect stops the whole command, even when another effect was asked
            // for.
            if (!ParseEffectEntry(m.data.data(), m.data.size(), &params, &error))
                throw ToolError(TOOL_PROBLEMS, archive + ": " + name + " " + error);
            // "DOOR.SFX" is stored as "door". A later entry with the same key replaces the earlier
            // one.
            effects[LowerCase(name.substr(0, name.size() - 4))] = params;
        }
        return effects;
    }
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(SoundsDir(dir), ec)) {
        if (!e.is_regular_file(ec) || LowerCase(e.path().extension().string()) != ".toml") continue;
        const Bytes text = ReadFileBytes(e.path().string());
        // The name comes from the file name, not from the contents: "Door.toml" gives "door". The
        // full path goes along for BuildSoundSource.
        effects[LowerCase(e.path().stem().string())] =
            BuildSoundSource(std::string(text.begin(), text.end()), e.path().string());
    }
    return effects;
}

// Takes the sample count from the caller because the length is that of the rendered sound: at
// 48000 Hz, 24000 samples are 500 ms.
std::string Described(const EffectParams& p, std::size_t samples) {
    char text[160];
    // The wave is stored in thousandths, so 2000 selects WAVE_NAMES[2]. The cast keeps the
    // division from dropping fractions and supplies the double that %6.0f needs.
    std::snprintf(text, sizeof text, "%-8s %6.0f Hz %6.0f ms%s", WAVE_NAMES[p.v[P_WAVE] / 1000], p.at(P_FREQUENCY),
                  static_cast<double>(samples) * 1000 / SOUND_RATE, p.v[P_LOOP] ? "  loop" : "");
    return text;
}

}  // namespace

// As with the other commands, static variables carry the options to callbacks that run after this
// function returns.
void AddSoundCommands(CLI::App& app) {
    CLI::App* sound = app.add_subcommand("sound", "Render a sound effect as a WAV, or list the effects");
    sound->require_subcommand(1);

    static std::string name, dir, archive, output;
    auto* render = sound->add_subcommand("render", "Render the effect NAME as a 16-bit mono WAV at 48000 Hz");
    render->add_option("name", name, "the effect's name (its source's file name without .toml)")->required();
    render->add_option("dir", dir, "a content tree, or a directory of sound sources");
    render->add_option("--archive", archive, "an archive whose effect to render instead");
    render->add_option("-o,--output", output, "the WAV to write")->required();
    render->callback([] {
        // The two tests are equal when both origins are given and also when neither is, so this
        // one comparison refuses both cases.
        if (dir.empty() == archive.empty())
            throw ToolError(TOOL_USAGE, "give a content directory or --archive, not both");
        const std::map<std::string, EffectParams> effects = Effects(dir, archive);
        auto it = effects.find(LowerCase(name));
        if (it == effects.end()) {
            std::vector<std::string> known;
            for (const auto& [n, p] : effects) known.push_back(n);
            // An unknown effect is reported as TOOL_PROBLEMS, unlike wrong arguments, and the
            // loaded names serve as suggestions.
            throw ToolError(TOOL_PROBLEMS, "no sound effect \"" + name + "\"" + DidYouMean(name, known));
        }
        const std::vector<std::int16_t> samples = RenderEffect(it->second);
        const std::vector<std::uint8_t> wav = WavBytes(SOUND_RATE, 1, samples);
        WriteFileBytes(output, Bytes(wav.begin(), wav.end()));
        // Printed after the write, so the line appears only when WriteFileBytes has not thrown.
        std::printf("%s: %s\n", output.c_str(), Described(it->second, samples.size()).c_str());
    });

    static std::string listDir, listArchive;
    auto* list = sound->add_subcommand("list", "List the effects: wave, frequency, length, loop");
    list->add_option("dir", listDir, "a content tree, or a directory of sound sources");
    list->add_option("--archive", listArchive, "an archive whose effects to list instead");
    list->callback([] {
        if (listDir.empty() == listArchive.empty())
            throw ToolError(TOOL_USAGE, "give a content directory or --archive, not both");
        // Every effect is rendered in full just to count its samples, so the time taken grows with
        // the total length of the sounds.
        for (const auto& [n, p] : Effects(listDir, listArchive))
            std::printf("%-11s %s\n", n.c_str(), Described(p, RenderEffect(p).size()).c_str());
    });
}
