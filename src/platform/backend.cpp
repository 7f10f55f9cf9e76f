// The choice of backend.
#include "platform/backend.h"

namespace {

// The pointer is null until the first request, when ActiveBackend fills it with the headless
// backend; CloseActiveBackend puts that backend back.
const Backend* active = nullptr;

}  // namespace

const Backend& ActiveBackend() {
    if (!active) active = OpenHeadlessBackend();
    return *active;
}

void SetActiveBackend(const Backend* backend) { active = backend; }

void CloseActiveBackend() {
    if (active && active->close) active->close();
    active = OpenHeadlessBackend();
}
