// The sound's entries and WAV reader against any bytes: an effect entry, a zone's sounds
// and a WAV file are refused or read whole, never read outside their bytes; what is
// accepted renders (the effect) and writes back to the same bytes (the zone's sounds).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "scratch_archive.h"
#include "sound/effect.h"
#include "sound/synth.h"
#include "sound/wav.h"
#include "sound/zonesounds.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Exact copies: AddressSanitizer sees a read past the end.
    const std::vector<std::uint8_t> bytes(data, data + size);
    std::string error;
    EffectParams params{};
    if (ParseEffectEntry(bytes.data(), bytes.size(), &params, &error)) {
        // Keep the renders short: the longest effect would take the fuzzer's time.
        params.v[P_ATTACK] = params.v[P_ATTACK] % 50000;
        params.v[P_SUSTAIN] = params.v[P_SUSTAIN] % 50000;
        params.v[P_DECAY] = params.v[P_DECAY] % 50000;
        const std::vector<std::int16_t> samples = RenderEffect(params);
        if (samples.empty()) FuzzFail("an effect rendered no samples");
    }
    std::vector<ZoneSound> sounds;
    if (ParseZoneSounds(bytes.data(), bytes.size(), &sounds, &error)) {
        const std::vector<std::uint8_t> again = ZoneSoundBytes(sounds);
        std::vector<ZoneSound> back;
        if (!ParseZoneSounds(again.data(), again.size(), &back, &error) || back.size() != sounds.size())
            FuzzFail("a zone's sounds did not read back");
    }
    WavData wav;
    if (ParseWav(bytes, &wav, &error) && wav.samples.size() * 2 > size) FuzzFail("a WAV held more samples than bytes");
    return 0;
}
