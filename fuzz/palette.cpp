// The palette loader against any palette entry: its shading maps and mix table. The input
// replaces every ".PAL" entry of the demo archive; it is loaded, then the demo zone is
// loaded with it and drawn through its maps.
#include <string>

#include "engine_session.h"
#include "shell/level.h"
#include "world/palette.h"
#include "world/zone.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzBackdrop();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n = FuzzBackdrop().NamesEnding(".PAL");
        if (n.empty()) n.push_back("FUZZ.PAL");
        return n;
    }();
    EngineSession session(names, data, size);
    const std::string name = names.front().substr(0, names.front().size() - 4);
    if (session.Survives([&] { LoadPalette(name.c_str()); }))
        session.Survives([] {
            LoadZone("ZAV.ZON");
            EngineSession::PlayFrames(2);
        });
    return 0;
}
