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
    static const std::vector<std::string> names = EntriesOfKind(".PAL");
    EngineSession session(names, data, size);
    const std::string name = WithoutEnding(names.front());
    if (session.Survives([&] { LoadPalette(name.c_str()); }))
        session.Survives([] {
            LoadZone("ZAV.ZON");
            EngineSession::PlayFrames(2);
        });
    return 0;
}
