// The headless backend: the screen and the console stay in memory, a mouse is present,
// and nothing arrives from outside (input comes from scripts and recordings).
#include "platform/backend.h"

namespace {

void Present() {}
bool Poll(InputEvent*, std::int32_t) { return false; }
void NotifyFatal(const char*) {}
void Close() {}

const Backend headless{"headless", true, Present, Poll, NotifyFatal, Close};

}  // namespace

const Backend* OpenHeadlessBackend() { return &headless; }
