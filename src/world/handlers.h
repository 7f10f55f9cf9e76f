// The handler registry and the list of entities ticked every frame.
#pragma once
#include <cstdint>

#include "world/records.h"
#include "world/world.h"

void RegisterHandler(const char* name, HandlerFunction function, std::uint32_t mask);
// The first registered handler of that name, or null (no binding, no tick entry).
Handler* FindHandler(const char* name);
// "NO_NAME" gives null; an unregistered name is fatal. Enrols ticking handlers.
Handler* BindHandler(const char* name, void* entity);
void RteAdd(Handler* handler, void* entity);
void RteRemove(void* entity);
