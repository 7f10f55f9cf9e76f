// Object behaviours (provisional: they do nothing yet).
#include "sim/behaviours.h"

std::int32_t BehaviourOPLAY(void*, std::uint32_t, void*) { return 0; }
std::int32_t BehaviourOPROJ(void*, std::uint32_t, void*) { return 0; }
std::int32_t BehaviourOWALK(void*, std::uint32_t, void*) { return 0; }
std::int32_t BehaviourOTWALK(void*, std::uint32_t, void*) { return 0; }
