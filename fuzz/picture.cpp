// The picture loader and the drawing of pictures against any picture entry. The input
// replaces every ".PIC" entry of the demo archive: one is found, loaded and evicted, then
// the demo zone is loaded with it as every wall, flat, sprite, sky and overlay, and drawn.
#include <string>

#include "engine_session.h"
#include "shell/level.h"
#include "world/pictures.h"
#include "world/zone.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzBackdrop();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<std::string> names = EntriesOfKind(".PIC");
    EngineSession session(names, data, size);
    const std::string name = WithoutEnding(names.front());
    const bool loaded = session.Survives([&] {
        Picture* picture = FindPicture(name.c_str());
        LoadPicturePixels(picture);
        EvictCaches(1 << 30);
        LoadPicturePixels(picture);
    });
    if (loaded)
        session.Survives([] {
            LoadZone("ZAV.ZON");
            EngineSession::PlayFrames(2);
        });
    return 0;
}
