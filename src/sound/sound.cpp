// Events to voices, the tick's mix, and where it goes.
#include "sound/sound.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include "archive/archive.h"
#include "platform/audio.h"
#include "sound/synth.h"
#include "sound/wav.h"
#include "sound/zonesounds.h"
#include "world/fixmath.h"
#include "world/world.h"

namespace {

// What an event kind does with its effects: plays one, or starts or stops its owner's
// moving loop as well.
enum Role : std::uint8_t { ONE_SHOT, STARTS, STOPS };
struct EventSound {
    Role role;
    const char* start;       // the start slot's effect (a stop's effect for STOPS)
    const char* loop;        // the move slot's loop, for STARTS
    std::int32_t reach = 0;  // heard within so many units (0: as far as any sound)
};
const EventSound EVENT_SOUNDS[static_cast<int>(EventKind::Count)] = {
    {STARTS, "door", ""},         // DoorStart
    {STOPS, "lift-stop", ""},     // DoorStop
    {STARTS, "", "lift-loop"},    // LiftStart
    {STOPS, "lift-stop", ""},     // LiftStop
    {STARTS, "", "wall"},         // WallStart
    {STOPS, "lift-stop", ""},     // WallStop
    {ONE_SHOT, "panel", ""},      // PanelTrigger
    {ONE_SHOT, "shot", ""},       // Shot
    {ONE_SHOT, "explosion", ""},  // Explosion
    {ONE_SHOT, "hit", "", 768},   // Hit
    {ONE_SHOT, "", ""},           // Teleport
    {ONE_SHOT, "zone", ""},       // ZoneChange
    {ONE_SHOT, "", ""},           // EnterRegion
    {ONE_SHOT, "step", "", 512},  // Step: footsteps do not carry far
    {ONE_SHOT, "land", ""},       // Land
    {ONE_SHOT, "panel", ""},      // Pickup: the panel's chime, for now
};

constexpr std::int32_t AMBIENT_GAIN = GAIN_ONE * 3 / 5;
constexpr std::int32_t AMBIENT_FADE_FRAMES = SOUND_RATE / 2;  // an ambience comes and goes over half a second
constexpr std::uint8_t AMBIENT_OWNER = static_cast<std::uint8_t>(EntityKind::Zone);
// A tick that finds more than this many of the device's buffers queued is not sent: the
// device plays slower than the ticks come (a frame rate measured high), and the sound
// would fall ever further behind the picture.
constexpr std::int32_t QUEUE_BUFFERS = 2;

struct SoundState {
    bool active = false;
    bool device = false;
    AudioDeviceInfo deviceInfo{};
    std::unique_ptr<WavWriter> wav = std::make_unique<WavWriter>();
    std::string wavPath;
    Mixer mixer;
    std::map<std::string, std::unique_ptr<Effect>> effects;  // rendered once, by name
    std::string zone;                                        // the zone whose sounds are read
    std::map<std::uint32_t, std::string> zoneSounds;         // by kind, index and slot
    FrameClock clock{SOUND_RATE};
    std::vector<std::int16_t> frames;
    std::int32_t volume = DEFAULT_VOLUME;
    bool muted = false;
    SoundFigures figures;
};
SoundState state;

std::uint32_t SoundKey(std::uint8_t kind, std::int32_t index, std::uint8_t slot) {
    return (static_cast<std::uint32_t>(kind) << 24) | (static_cast<std::uint32_t>(index & 0xFFFF) << 8) | slot;
}

void ApplyVolume() { state.mixer.SetMaster(state.muted ? 0 : state.volume * GAIN_ONE / 100); }

// The effect of that name, rendered from its entry the first time; null when the archive
// has none (zavtool check reports a name it lacks) or the entry is not an effect.
const Effect* EffectNamed(const std::string& name) {
    if (name.empty()) return nullptr;
    auto it = state.effects.find(name);
    if (it != state.effects.end()) return it->second.get();
    std::unique_ptr<Effect>& slot = state.effects[name];
    const std::string entry = EffectEntryName(name);
    const std::int32_t size = ArchiveEntrySize(entry.c_str());
    if (size <= 0) return nullptr;
    if (size > ArchiveEntrySizeLimit(entry.c_str())) {
        std::fprintf(stderr, "zav: %s is larger than a sound effect can be; it is not played\n", entry.c_str());
        return nullptr;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (ArchiveRead(entry.c_str(), 0, size, bytes.data()) != size) return nullptr;
    EffectParams params{};
    std::string error;
    if (!ParseEffectEntry(bytes.data(), bytes.size(), &params, &error)) {
        std::fprintf(stderr, "zav: %s %s; it is not played\n", entry.c_str(), error.c_str());
        return nullptr;
    }
    slot = std::make_unique<Effect>();
    slot->name = name;
    slot->samples = RenderEffect(params);
    slot->loop = params.v[P_LOOP] != 0;
    return slot.get();
}

// The loaded zone's sounds, read again when another zone is loaded; every effect it or
// the defaults name is rendered now, not when first played.
void ReadZoneSounds() {
    const std::string zone = world.zoneLoaded ? world.loadedZoneEntry : "";
    if (zone == state.zone) return;
    state.zone = zone;
    state.zoneSounds.clear();
    state.mixer.StopAll();
    for (const std::string& name : DefaultEffectNames()) EffectNamed(name);
    if (zone.empty()) return;
    const std::string entry = ZoneSoundEntryName(zone);
    const std::int32_t size = ArchiveEntrySize(entry.c_str());
    if (size <= 0) return;
    if (size > ArchiveEntrySizeLimit(entry.c_str())) {
        std::fprintf(stderr, "zav: %s is larger than a zone's sounds can be; the zone plays its default sounds\n",
                     entry.c_str());
        return;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::vector<ZoneSound> sounds;
    std::string error;
    if (ArchiveRead(entry.c_str(), 0, size, bytes.data()) != size ||
        !ParseZoneSounds(bytes.data(), bytes.size(), &sounds, &error)) {
        std::fprintf(stderr, "zav: %s %s; the zone plays its default sounds\n", entry.c_str(),
                     error.empty() ? "cannot be read" : error.c_str());
        return;
    }
    for (const ZoneSound& s : sounds) {
        state.zoneSounds[SoundKey(s.kind, s.index, s.slot)] = s.effect;
        EffectNamed(s.effect);
    }
}

std::string EffectFor(const WorldEvent& e, std::uint8_t slot, const char* fallback) {
    const auto kind = static_cast<std::uint8_t>(e.entityKind);
    auto it = state.zoneSounds.find(SoundKey(kind, e.entity, slot));
    if (it != state.zoneSounds.end()) return it->second;
    return fallback;
}

template <typename T>
std::int32_t IndexIn(const EntityTable& table, const T* record) {
    if (!record) return -1;
    for (std::int32_t i = 0; i < table.count; ++i)
        if (table.at<T>(i) == record) return i;
    return -1;
}

// The listener: the player's view, its left the direction of the view's left edge.
Listener PlayerListener(std::int32_t* object, std::int32_t* region) {
    Listener l;
    *object = -1;
    *region = -1;
    if (!world.zoneLoaded || !world.playerView || !world.playerView->object || !world.playerView->object->position)
        return l;
    const Object* o = world.playerView->object;
    l.x = o->position->x;
    l.y = o->position->y;
    if (sineTable && cosineTable) {
        const std::int32_t a = -static_cast<std::int32_t>(o->angle) - world.playerView->angleOffset;
        // The view looks along (cos a, sin a); what the screen shows on its left lies
        // towards a + 90 degrees.
        l.leftX = -FixSin(a);
        l.leftY = FixCos(a);
    }
    *object = IndexIn(world.objects, o);
    *region = IndexIn(world.regions, o->region);
    return l;
}

void PlayEvent(const WorldEvent& e, std::int32_t playerObject) {
    const auto k = static_cast<int>(e.kind);
    if (k < 0 || k >= static_cast<int>(EventKind::Count)) return;
    const EventSound& how = EVENT_SOUNDS[k];
    SoundSource at;
    const bool own = e.entityKind == EntityKind::Object && e.entity == playerObject && playerObject >= 0;
    at.positional = !own && e.kind != EventKind::ZoneChange;
    at.x = e.x;
    at.y = e.y;
    at.reach = how.reach;
    const VoiceKey loopKey{static_cast<std::uint8_t>(e.entityKind), e.entity, SLOT_MOVE};
    switch (how.role) {
        case ONE_SHOT: state.mixer.Play(EffectNamed(EffectFor(e, SLOT_START, how.start)), at); break;
        case STARTS:
            state.mixer.Play(EffectNamed(EffectFor(e, SLOT_START, how.start)), at);
            if (e.entityKind != EntityKind::None)
                state.mixer.Play(EffectNamed(EffectFor(e, SLOT_MOVE, how.loop)), at, loopKey);
            break;
        case STOPS:
            state.mixer.Stop(loopKey);
            state.mixer.Play(EffectNamed(EffectFor(e, SLOT_STOP, how.start)), at);
            break;
    }
}

void Ambient(std::int32_t region) {
    const VoiceKey key{AMBIENT_OWNER, -1, SLOT_AMBIENT};
    std::string name;
    if (region >= 0) {
        auto it = state.zoneSounds.find(SoundKey(ZSN_REGION, region, SLOT_AMBIENT));
        if (it != state.zoneSounds.end()) name = it->second;
    }
    const Effect* effect = EffectNamed(name);
    if (effect && effect->loop)
        state.mixer.Play(effect, SoundSource{}, key, AMBIENT_GAIN, AMBIENT_FADE_FRAMES);
    else
        state.mixer.Stop(key, AMBIENT_FADE_FRAMES);
}

void Deliver(std::int32_t count) {
    if (state.wav->IsOpen()) state.wav->Write(state.frames.data(), count);
    if (!state.device) return;
    const std::int32_t queued = QueuedAudioFrames();
    state.figures.mostQueuedFrames = std::max(state.figures.mostQueuedFrames, queued);
    const std::int32_t buffer = state.deviceInfo.bufferFrames;
    if (queued == 0) {
        ++state.figures.underruns;
        // A buffer of silence first, so that the next tick's frames arrive before it runs out.
        const std::vector<std::int16_t> silence(static_cast<std::size_t>(buffer) * 2, 0);
        QueueAudioFrames(silence.data(), buffer);
    }
    if (queued > QUEUE_BUFFERS * buffer) {
        state.figures.droppedFrames += count;
        return;
    }
    QueueAudioFrames(state.frames.data(), count);
    state.figures.deliveredFrames = DeliveredAudioFrames();
}

}  // namespace

const char* DefaultEventEffect(EventKind kind, std::uint8_t slot) {
    const auto k = static_cast<int>(kind);
    if (k < 0 || k >= static_cast<int>(EventKind::Count)) return "";
    const EventSound& how = EVENT_SOUNDS[k];
    if (slot == SLOT_MOVE) return how.loop;
    if (slot == SLOT_STOP) return how.role == STOPS ? how.start : "";
    if (slot == SLOT_START) return how.role == STOPS ? "" : how.start;
    return "";
}

std::vector<std::string> DefaultEffectNames() {
    std::vector<std::string> names;
    for (const EventSound& s : EVENT_SOUNDS)
        for (const char* n : {s.start, s.loop})
            if (*n && std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    return names;
}

bool StartSound(const SoundSetup& setup) {
    StopSound();
    const std::int32_t volume = state.volume;
    const bool muted = state.muted;
    state = SoundState{};
    state.volume = volume;
    state.muted = muted;
    if (!setup.device && setup.wavPath.empty()) return true;
    if (!setup.wavPath.empty()) {
        if (!state.wav->Open(setup.wavPath, SOUND_RATE)) {
            std::fprintf(stderr, "zav: cannot write the sound %s\n", setup.wavPath.c_str());
            return false;
        }
        state.wavPath = setup.wavPath;
    }
    if (setup.device) {
        std::string why;
        if (OpenAudioDevice(SOUND_RATE, &state.deviceInfo, &why)) {
            state.device = true;
            state.figures.deviceBufferFrames = state.deviceInfo.bufferFrames;
        } else {
            std::fprintf(stderr, "zav: no audio device (%s); the game goes on silent\n", why.c_str());
        }
    }
    state.active = state.device || state.wav->IsOpen();
    ApplyVolume();
    return true;
}

bool SoundActive() { return state.active; }

void ForgetSoundEntries() {
    state.mixer.StopAll();  // before the effects its voices play go
    state.effects.clear();
    state.zone.clear();
}

bool StopSound() {
    bool written = true;
    if (state.device) CloseAudioDevice();
    state.device = false;
    if (state.wav->IsOpen() && !state.wav->Close()) {
        std::fprintf(stderr, "zav: cannot write the sound %s\n", state.wavPath.c_str());
        written = false;
    }
    state.active = false;
    return written;
}

void SoundTick(std::span<const WorldEvent> events, const TickSpan& span) {
    if (!state.active) return;
    ReadZoneSounds();
    std::int32_t playerObject = -1, region = -1;
    const Listener listener = PlayerListener(&playerObject, &region);
    for (const WorldEvent& e : events) PlayEvent(e, playerObject);
    Ambient(region);
    const std::int32_t count = state.clock.Next(span);
    if (count <= 0) return;
    state.frames.resize(static_cast<std::size_t>(count) * 2);
    state.mixer.Mix(listener, count, state.frames.data());
    state.figures.mixedFrames += count;
    Deliver(count);
}

void SetSoundVolume(std::int32_t percent, bool muted) {
    state.volume = std::clamp(percent, 0, 100);
    state.muted = muted;
    ApplyVolume();
}

void StepSoundVolume(std::int32_t delta) {
    state.volume = std::clamp(state.volume + delta, 0, 100);
    ApplyVolume();
}

void ToggleSoundMute() {
    state.muted = !state.muted;
    ApplyVolume();
}

std::int32_t SoundVolume() { return state.volume; }
bool SoundMuted() { return state.muted; }

SoundFigures CurrentSoundFigures() { return state.figures; }
