// A demo zone's source with some of its whole numbers set to the ends of the ranges
// fields have (0, -1, 255, -32768, 32767, 65535, the 32-bit limits, ...): built as
// zavtool builds it, and when it builds, loaded and played for frames with the keys the
// input names held. Values that build are values a level designer can write, so the
// engine must neither crash nor overflow with them; a fatal error is a clean end.
//
// Input: one byte picks the zone and the held keys, then triples (slot high, slot low,
// choice): slot picks one of the source's whole numbers, choice the value put there.
#include <climits>
#include <fstream>
#include <sstream>

#include "engine_session.h"
#include "shell/level.h"
#include "world/zone.h"
#include "zavtool/commands.h"
#include "zavtool/zone_file.h"
#include "zavtool/zone_source.h"

namespace {

struct Template {
    std::string text;
    std::vector<std::pair<std::size_t, std::size_t>> numbers;  // offset and length of each
};

bool NumberChar(char c) { return (c >= '0' && c <= '9'); }
bool WordChar(char c) {
    return NumberChar(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '.';
}

// The whole numbers of a TOML text outside comments and strings.
Template Load(const char* name) {
    Template t;
    std::ifstream in(std::string(ZAV_CONTENT_DIR) + "/zones/" + name, std::ios::binary);
    if (!in) FuzzFail("the zone templates are missing");
    std::ostringstream s;
    s << in.rdbuf();
    t.text = s.str();
    const std::string& x = t.text;
    for (std::size_t i = 0; i < x.size();) {
        const char c = x[i];
        if (c == '#') {
            while (i < x.size() && x[i] != '\n') ++i;
        } else if (c == '"') {
            for (++i; i < x.size() && x[i] != '"'; ++i)
                if (x[i] == '\\') ++i;
            ++i;
        } else if ((NumberChar(c) || (c == '-' && i + 1 < x.size() && NumberChar(x[i + 1]))) &&
                   (i == 0 || !WordChar(x[i - 1]))) {
            std::size_t j = i + 1;
            while (j < x.size() && NumberChar(x[j])) ++j;
            if (j >= x.size() || !WordChar(x[j])) t.numbers.emplace_back(i, j - i);
            i = j;
        } else {
            ++i;
        }
    }
    return t;
}

constexpr std::int64_t ENDS[] = {INT32_MIN, INT32_MIN + 1LL,
                                 -65536,    -32769,
                                 -32768,    -32767,
                                 -256,      -129,
                                 -128,      -1,
                                 0,         1,
                                 127,       128,
                                 255,       256,
                                 32766,     32767,
                                 32768,     65535,
                                 65536,     INT32_MAX - 1LL,
                                 INT32_MAX, 4294967295LL};
constexpr std::size_t END_COUNT = sizeof ENDS / sizeof ENDS[0];

// Keys the first byte may hold: movement, firing, looking and the shade keys.
constexpr std::uint8_t KEYS[] = {KEY_UP, KEY_CTRL, KEY_LEFT, KEY_TAB, KEY_CAPS, KEY_KPSLASH, KEY_KPSTAR, KEY_RSHIFT};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzBackdrop();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Template templates[] = {Load("door3.toml"), Load("zav.toml")};
    if (size < 1) return 0;
    const Template& t = templates[data[0] & 1];
    const std::uint8_t keys = static_cast<std::uint8_t>(data[0] >> 1);
    std::vector<std::pair<std::size_t, std::int64_t>> changes;  // slot, value
    for (std::size_t i = 1; i + 3 <= size && changes.size() < 64; i += 3) {
        const std::size_t slot = ((std::size_t{data[i]} << 8) | data[i + 1]) % t.numbers.size();
        const std::uint8_t choice = data[i + 2];
        std::int64_t value;
        if (choice < END_COUNT * 8) {
            value = ENDS[choice % END_COUNT];
        } else {
            const auto [at, length] = t.numbers[slot];
            value = std::stoll(t.text.substr(at, length)) + (choice % 16) - 8;
        }
        changes.emplace_back(slot, value);
    }
    std::sort(changes.begin(), changes.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::string text;
    std::size_t from = 0, next = 0;
    for (std::size_t slot = 0; slot < t.numbers.size() && next < changes.size(); ++slot) {
        if (changes[next].first != slot) continue;
        std::int64_t value = changes[next].second;
        while (next < changes.size() && changes[next].first == slot) value = changes[next++].second;
        const auto [at, length] = t.numbers[slot];
        text.append(t.text, from, at - from);
        text += std::to_string(value);
        from = at + length;
    }
    text.append(t.text, from, std::string::npos);

    Bytes zone;
    try {
        zone = WriteZoneFile(BuildZoneSource(text, "fuzz.toml"));
    } catch (const ToolError&) {
        return 0;  // refused, with a message: what a value out of its range must give
    }
    EngineSession session({"ZAV.ZON"}, zone.data(), zone.size());
    session.Survives([keys] {
        LoadZone("ZAV.ZON");
        StartFrames(FeedSetup{});
        StartFrameTiming();
        FrameHooks hooks;
        hooks.input = [keys](std::int64_t pass) {
            if (pass == 1)
                for (std::size_t k = 0; k < sizeof KEYS; ++k) KeyboardKeyChange(KEYS[k], ((keys >> k) & 1) != 0);
        };
        while (FramesRun() < 16 && RunFrame(hooks)) {}
        EndFrames();
    });
    return 0;
}
