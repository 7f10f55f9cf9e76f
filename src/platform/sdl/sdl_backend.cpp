// The SDL2 window backend.
#include "platform/backend.h"

const Backend* OpenSdlBackend(const BackendOptions&, const char** why) {
    *why = "the window is not available yet";
    return nullptr;
}
