// Voices, their gains from the listener, and the mix.
#include "sound/mixer.h"

#include <algorithm>

// Keeps a fixed set of voices and turns them into stereo frames. Play claims a voice, while Stop
// and Move only mark or update the ones that hold a key; nothing sounds until Mix. Mix asks Gains
// what each ear should hear, ramps every busy voice towards that, sums them and frees the finished
// ones. Voices hold bare pointers to their effects, so StopAll has to run before those effects are
// destroyed. FrameClock says how many frames a tick should ask of Mix, and ISqrt64 gives Gains its
// distance.
std::uint64_t ISqrt64(std::uint64_t n) {
    std::uint64_t root = 0;
    std::uint64_t bit = std::uint64_t{1} << 62;
    while (bit > n) bit >>= 2;
    // Finds one binary digit of the root per round, with bit stepping down the powers of four. For
    // n = 10, bit 4 leaves n = 6 and root = 4, then bit 1 leaves n = 1 and root = 3.
    while (bit) {
        if (n >= root + bit) {
            n -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return root;
}

std::int32_t FrameClock::Next(const TickSpan& span) {
    if (span.denominator <= 0 || span.numerator <= 0) return 0;
    if (span.denominator != denominator_) {
        // The carry counts fractions of a frame in 1/denominator, so it is rescaled before a new
        // denominator is used.
        carry_ = carry_ * span.denominator / denominator_;
        denominator_ = span.denominator;
    }
    // At 48000 Hz and 1/35 s, the first tick gives 1371 frames and carries 15, the second 1371 and
    // 30, the third 1372 and 10.
    const std::int64_t owed = carry_ + span.numerator * rate_;
    carry_ = owed % span.denominator;
    // A tick of more than a second (a stall) owes one second: the rest is not made up.
    return static_cast<std::int32_t>(std::min<std::int64_t>(owed / span.denominator, rate_));
}

Mixer::Mixer() = default;

void Mixer::Gains(const Listener& listener, const SoundSource& at, std::int32_t gain, std::int32_t* left,
                  std::int32_t* right) {
    if (!at.positional) {
        *left = *right = gain;
        return;
    }
    // In whole units, with 8 bits of fraction: 64-bit products stay far from overflow.
    const std::int64_t dx = (std::int64_t{at.x} - listener.x) >> 8;
    const std::int64_t dy = (std::int64_t{at.y} - listener.y) >> 8;
    const auto distance = static_cast<std::int64_t>(ISqrt64(static_cast<std::uint64_t>(dx * dx + dy * dy)));
    constexpr std::int64_t UNIT = 256;
    std::int64_t level = GAIN_ONE;
    // Loudness falls as one over the distance: at 128 units the level is 4096 * 64 / 128 = 2048.
    if (distance > HEARD_NEAR * UNIT) level = GAIN_ONE * HEARD_NEAR * UNIT / distance;
    // The last quarter before the far distance fades to nothing.
    const std::int64_t far = std::int64_t{at.reach > 0 && at.reach < HEARD_FAR ? at.reach : HEARD_FAR} * UNIT;
    // With the default far of 1536 units the fade starts at 1152, so at 1344 the level is halved
    // once more.
    const std::int64_t fadeStart = far * 3 / 4;
    if (distance >= far)
        level = 0;
    else if (distance > fadeStart)
        level = level * (far - distance) / (far - fadeStart);
    // The pan: the share of the distance that lies to the left (1) or right (-1).
    std::int64_t pan = 0;
    // Within one unit the direction means little and the distance may be zero, so the source stays
    // centred and the division is skipped.
    if (distance > UNIT) {
        const std::int64_t lateral = (dx * listener.leftX + dy * listener.leftY) >> 16;
        pan = std::clamp<std::int64_t>(lateral * GAIN_ONE / distance, -GAIN_ONE, GAIN_ONE);
    }
    // The near ear at full, the far one down to FAR_SIDE_GAIN for a source fully aside.
    const std::int64_t away = GAIN_ONE - (GAIN_ONE - FAR_SIDE_GAIN) * (pan < 0 ? -pan : pan) / GAIN_ONE;
    // A positive pan leaves the left ear full and lowers the right: at pan 2048 the right gets
    // 4096 - 1433 = 2663.
    std::int64_t l = pan >= 0 ? GAIN_ONE : away;
    std::int64_t r = pan <= 0 ? GAIN_ONE : away;
    const std::int64_t scale = level * gain / GAIN_ONE;
    *left = static_cast<std::int32_t>(l * scale / GAIN_ONE);
    *right = static_cast<std::int32_t>(r * scale / GAIN_ONE);
}

void Mixer::Play(const Effect* effect, const SoundSource& at, const VoiceKey& key, std::int32_t gain,
                 std::int32_t fadeFrames) {
    // Returns before the key is looked at, so a null effect does not end a loop already playing
    // under it; that takes Stop.
    if (!effect || effect->samples.empty()) return;
    const bool keyed = key.kind != 0;
    if (keyed)
        for (Voice& v : voices_)
            if (v.effect && v.key == key) {
                if (v.effect == effect && effect->loop && !v.stopping) {
                    // Position and fade level are kept, so a caller may repeat the same Play every
                    // tick without restarting the loop.
                    v.at = at;
                    v.gain = gain;
                    return;
                }
                v.stopping = true;  // another effect for the same owner: the old one fades
                v.fadeFrames = fadeFrames;
                // The fading voice gives up its key, so later calls with that key reach only the
                // new voice.
                v.key = VoiceKey{};
            }
    Voice* chosen = nullptr;
    for (Voice& v : voices_)
        if (!v.effect) {
            chosen = &v;
            break;
        }
    // Every voice has an effect here, so the loop test needs no null check. The voice taken is cut
    // off without a fade.
    if (!chosen) {
        // The oldest one-shot gives way, else the oldest loop.
        for (int pass = 0; pass < 2 && !chosen; ++pass)
            for (Voice& v : voices_)
                if ((pass == 1 || !v.effect->loop) && (!chosen || v.started < chosen->started)) chosen = &v;
    }
    *chosen = Voice{};
    chosen->effect = effect;
    chosen->at = at;
    chosen->key = keyed ? key : VoiceKey{};
    chosen->gain = gain;
    chosen->fadeFrames = std::max(fadeFrames, 0);
    chosen->level = chosen->fadeFrames > 0 ? 0 : GAIN_ONE;
    chosen->started = starts_++;
}

void Mixer::Stop(const VoiceKey& key, std::int32_t fadeFrames) {
    // Kind 0 means no key. Unkeyed voices all hold the default key, so without this test an empty
    // key would match every one of them.
    if (key.kind == 0) return;
    for (Voice& v : voices_)
        if (v.effect && v.key == key) {
            v.stopping = true;
            v.fadeFrames = std::max(fadeFrames, 0);
            // Without its key the voice cannot be found again, so repeated Stop calls do not
            // restart or change its fade.
            v.key = VoiceKey{};
        }
}

void Mixer::StopAll() {
    for (Voice& v : voices_) v = Voice{};
}

void Mixer::Move(const VoiceKey& key, const SoundSource& at) {
    if (key.kind == 0) return;
    for (Voice& v : voices_)
        if (v.effect && v.key == key) v.at = at;
}

bool Mixer::Playing(const VoiceKey& key) const {
    if (key.kind == 0) return false;
    for (const Voice& v : voices_)
        if (v.effect && v.key == key && !v.stopping) return true;
    return false;
}

std::int32_t Mixer::BusyVoices() const {
    std::int32_t n = 0;
    for (const Voice& v : voices_) n += v.effect ? 1 : 0;
    return n;
}

void Mixer::Mix(const Listener& listener, std::int32_t count, std::int16_t* out) {
    if (count <= 0) return;
    // Sums are 32-bit: 16 voices at full gain reach about 524288, far from overflow.
    accumulator_.assign(static_cast<std::size_t>(count) * 2, 0);
    std::int32_t* acc = accumulator_.data();
    for (Voice& v : voices_) {
        if (!v.effect) continue;
        // The fade's level at the end of these frames.
        std::int32_t level = v.stopping ? 0 : GAIN_ONE;
        // The level moves by this call's share of the fade: 1371 frames of 24000 give a step of
        // 233, so 18 calls complete it. The minimum of 1 keeps a very long fade moving.
        if (v.fadeFrames > 0) {
            const auto step =
                static_cast<std::int32_t>(std::max<std::int64_t>(1, std::int64_t{count} * GAIN_ONE / v.fadeFrames));
            level = v.stopping ? std::max(v.level - step, 0) : std::min(v.level + step, GAIN_ONE);
        }
        std::int32_t left = 0, right = 0;
        Gains(listener, v.at, v.gain, &left, &right);
        left = static_cast<std::int32_t>(std::int64_t{left} * level / GAIN_ONE);
        right = static_cast<std::int32_t>(std::int64_t{right} * level / GAIN_ONE);
        if (v.fresh) {
            // A one-shot starts at once; a loop fades in across its first frames.
            v.left = v.effect->loop || v.fadeFrames > 0 ? 0 : left;
            v.right = v.effect->loop || v.fadeFrames > 0 ? 0 : right;
            v.fresh = false;
        }
        // Gains in 1/4096 with 16 more bits, stepped across the frames.
        std::int64_t gl = std::int64_t{v.left} << 16, gr = std::int64_t{v.right} << 16;
        // The division drops a remainder, but the exact targets are stored after the loop, so the
        // error does not build up between calls.
        const std::int64_t stepL = ((std::int64_t{left} - v.left) << 16) / count;
        const std::int64_t stepR = ((std::int64_t{right} - v.right) << 16) / count;
        const std::int16_t* samples = v.effect->samples.data();
        const std::size_t length = v.effect->samples.size();
        std::size_t at = v.position;
        bool ended = false;
        for (std::int32_t i = 0; i < count; ++i) {
            if (at >= length) {
                if (!v.effect->loop) {
                    ended = true;
                    break;
                }
                at = 0;
            }
            const std::int32_t s = samples[at++];
            gl += stepL;
            gr += stepR;
            acc[2 * i] += static_cast<std::int32_t>((s * (gl >> 16)) >> 12);
            acc[2 * i + 1] += static_cast<std::int32_t>((s * (gr >> 16)) >> 12);
        }
        v.position = at;
        v.left = left;
        v.right = right;
        v.level = level;
        // A stopping voice is freed only after its ramp to zero has been mixed. A one-shot that
        // used its last sample on the last frame is freed now, not one call later.
        if (ended || (v.stopping && level == 0) || (!v.effect->loop && at >= length)) v = Voice{};
    }
    // Clipping waits until all voices are summed, so loud voices that cancel each other are not
    // distorted. The master gain has no ramp and applies from the first frame.
    for (std::int32_t i = 0; i < count * 2; ++i) {
        const std::int64_t s = (std::int64_t{acc[i]} * master_) >> 12;
        out[i] = static_cast<std::int16_t>(std::clamp<std::int64_t>(s, -32768, 32767));
    }
}
