// Region behaviours (provisional: they do nothing yet).
#include "sim/behaviours.h"

std::int32_t BehaviourRANIM(void*, std::uint32_t, void*) { return 0; }
std::int32_t BehaviourRCTXV(void*, std::uint32_t, void*) { return 0; }
std::int32_t BehaviourRFUP1(void*, std::uint32_t, void*) { return 0; }
std::int32_t BehaviourRTCDOR1(void*, std::uint32_t, void*) { return 0; }
std::int32_t BehaviourRTDOR2(void*, std::uint32_t, void*) { return 0; }
