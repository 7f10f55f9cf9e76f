/*
 * Appends events to one file-local vector; a reference from TickEvents sees later changes.
 */
#include "world/events.h"

namespace {
std::vector<WorldEvent> tickEvents;
}

void RecordEvent(const WorldEvent& event) { tickEvents.push_back(event); }
const std::vector<WorldEvent>& TickEvents() { return tickEvents; }
void ClearTickEvents() { tickEvents.clear(); }
