// Wall behaviours (provisional: they do nothing yet).
#include "sim/behaviours.h"

std::int32_t BehaviourWTXVER(void*, std::uint32_t, void*) { return 0; }
std::int32_t BehaviourWTAGLI(void*, std::uint32_t, void*) { return 0; }
std::int32_t BehaviourWMTXV(void*, std::uint32_t, void*) { return 0; }
std::int32_t BehaviourWANIM(void*, std::uint32_t, void*) { return 0; }
std::int32_t BehaviourWLEN(void*, std::uint32_t, void*) { return 0; }
std::int32_t BehaviourWTDOR2(void*, std::uint32_t, void*) { return 0; }
