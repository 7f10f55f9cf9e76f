// The texture loader and its animation against any texture entry. The input replaces every
// ".TEX" entry of the demo archive: one is bound and animated through all its actions,
// then the demo zone is loaded with it everywhere and drawn.
#include <string>

#include "engine_session.h"
#include "shell/level.h"
#include "world/textures.h"
#include "world/zone.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzBackdrop();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<std::string> names = EntriesOfKind(".TEX");
    EngineSession session(names, data, size);
    const std::string name = WithoutEnding(names.front());
    const bool bound = session.Survives([&] {
        TextureRef ref{};
        BindTextureRef(&ref, name.c_str());
        MarkTextureDrawn(&ref);
        for (int i = 0; i < 48; ++i) {
            if (i % 3 == 0) StartTextureSequence(&ref, i / 3 - 1);  // -1 and 16 are refused
            AnimateTextureRef(&ref);
        }
        LoadTexturePictures(&ref);
    });
    if (bound)
        session.Survives([] {
            LoadZone("ZAV.ZON");
            EngineSession::PlayFrames(2);
        });
    return 0;
}
