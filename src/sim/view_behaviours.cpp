// View behaviours (provisional: they do nothing yet).
#include "sim/behaviours.h"

std::int32_t BehaviourVDEF(void*, std::uint32_t, void*) { return 0; }
std::int32_t BehaviourVROT(void*, std::uint32_t, void*) { return 0; }
