// Effects from their sources, and the zones' sounds checked.
#include "zavtool/sound_source.h"

#include <cmath>

#include "sound/zonesounds.h"
#include "zavtool/commands.h"
#include "zavtool/entry_name.h"
#include "zavtool/source_reader.h"

// Turns a TOML sound source into effect parameters, and checks a zone's sound records against the
// zone and the archive. Building starts from the default parameters, so a source states only what
// it changes, and the first bad value ends it with an error. Finish has to come after the loop,
// because it refuses the keys that no Get has asked for by then. Checking collects findings
// instead of throwing, and goes on to the next sound after a bad one. The effect names taken from
// the archive serve only to suggest a spelling there.
EffectParams BuildSoundSource(const std::string& text, const std::string& path) {
    SourceReader src(path);
    toml::table root = src.Parse(text);
    TableReader r(src, root, "sound");
    EffectParams params = DefaultEffectParams();
    for (int i = 0; i < P_COUNT; ++i) {
        const EffectParamInfo& info = EFFECT_PARAMS[i];
        const toml::node* n = r.Get(info.name);
        if (!n) continue;
        double value = 0;
        // The wave is written as a name but kept as its place in WAVE_NAMES, which then passes
        // through the same range check and scaling as a number.
        if (i == P_WAVE) {
            auto s = n->as_string();
            if (!s) src.Fail(*n, "wave is one of square, saw, sine, triangle, noise");
            int found = -1;
            for (int w = 0; w < 5; ++w)
                if (s->get() == WAVE_NAMES[w]) found = w;
            if (found < 0)
                src.Fail(*n, "no wave \"" + ShownValue(s->get()) + "\" (square, saw, sine, triangle or noise)");
            value = found;
        } else if (i == P_LOOP && n->is_boolean()) {
            value = n->as_boolean()->get() ? 1 : 0;
        } else if (n->is_integer()) {
            value = static_cast<double>(n->as_integer()->get());
        } else if (n->is_floating_point()) {
            value = n->as_floating_point()->get();
        } else {
            src.Fail(*n, std::string(info.name) + " is a number");
        }
        // Put as a negation so that NaN, which TOML can write and which fails both comparisons, is
        // refused too. The limits apply before the scaling: 0.25 is compared as 0.25 and stored as
        // 250.
        if (!(value >= info.low && value <= info.high)) {
            char range[96];
            std::snprintf(range, sizeof range, " is out of its range, %g to %g %s", info.low, info.high, info.unit);
            src.Fail(*n, std::string(info.name) + range);
        }
        // Thousandths, rounded half away from zero: the same on every host.
        params.v[i] =
            static_cast<std::int32_t>(value >= 0 ? std::floor(value * 1000 + 0.5) : -std::floor(-value * 1000 + 0.5));
    }
    r.Finish();
    return params;
}

// An entry called just ".SFX" is left out, since nothing would remain as its name; "BEEP.SFX"
// gives "beep".
std::vector<std::string> ArchiveEffectNames(const ArchiveContents& archive) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : archive.entries)
        if (name.size() > 4 && name.substr(name.size() - 4) == ".SFX")
            names.push_back(LowerCase(name.substr(0, name.size() - 4)));
    return names;
}

void CheckZoneSounds(const std::string& zoneEntry, const ZoneFile& zone, const ArchiveContents& archive,
                     std::vector<Finding>& findings) {
    const std::string entry = ZoneSoundEntryName(zoneEntry);
    const Bytes* bytes = archive.Find(entry);
    // A zone need not have sounds, so a missing entry is no finding.
    if (!bytes) return;
    std::vector<ZoneSound> sounds;
    std::string error;
    if (!ParseZoneSounds(bytes->data(), bytes->size(), &sounds, &error)) {
        findings.push_back({false, entry, "", error});
        return;
    }
    const std::vector<std::string> known = ArchiveEffectNames(archive);
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        const ZoneSound& s = sounds[i];
        const std::string record = "sound " + std::to_string(i);
        // The kind picks the list that the index counts into; a kind that is neither region nor
        // wall is counted against the objects.
        const std::size_t count = s.kind == ZSN_REGION ? zone.regions.size()
                                  : s.kind == ZSN_WALL ? zone.walls.size()
                                                       : zone.objects.size();
        if (s.index < 0 || static_cast<std::size_t>(s.index) >= count) {
            findings.push_back(
                {false, zoneEntry, record, "the sound's record " + std::to_string(s.index) + " is not in the zone"});
            // Leaving the record here keeps it to one finding.
            continue;
        }
        const Bytes* effect = archive.Find(EffectEntryName(s.effect));
        if (!effect) {
            findings.push_back({false, zoneEntry, record,
                                "no sound effect \"" + s.effect + "\" in the archive" + DidYouMean(s.effect, known)});
            continue;
        }
        EffectParams params{};
        // The finding names the effect's entry, not the zone's record, because the fault lies in
        // the effect's own bytes.
        if (!ParseEffectEntry(effect->data(), effect->size(), &params, &error)) {
            findings.push_back({false, EffectEntryName(s.effect), "", error});
            continue;
        }
        // Zero alone means "plays once"; a source's true is stored as 1000, not 1.
        if ((s.slot == SLOT_MOVE || s.slot == SLOT_AMBIENT) && params.v[P_LOOP] == 0)
            findings.push_back({true, zoneEntry, record,
                                std::string("the ") + SOUND_SLOT_NAMES[s.slot] + " sound \"" + s.effect +
                                    "\" does not loop: it plays once"});
    }
}
