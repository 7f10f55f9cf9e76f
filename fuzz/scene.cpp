// A whole zone from any zone entry: loaded, then played for a few frames (ticked and
// rendered, the player walking, firing, turning and jumping). The input replaces
// "ZAV.ZON"; everything it names comes from the demo archive.
#include "engine_session.h"
#include "shell/level.h"
#include "world/zone.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzBackdrop();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    EngineSession session({"ZAV.ZON"}, data, size, EngineSession::LASTING);
    session.Survives([] {
        LoadZone("ZAV.ZON");
        EngineSession::PlayFrames(6);
    });
    return 0;
}
