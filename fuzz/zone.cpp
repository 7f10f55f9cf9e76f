// The zone loader against any zone entry: it loads, or ends with its fatal error.
// The input is the ".ZON" entry; everything it names comes from the demo archive.
#include "world/zone.h"
#include "engine_session.h"
#include "shell/level.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzBackdrop();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    EngineSession session({"FUZZ.ZON"}, data, size, EngineSession::LASTING);
    session.Survives([] { LoadZone("FUZZ.ZON"); });
    return 0;
}
