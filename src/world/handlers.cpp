/*
 * Binds entities to named behaviour functions and keeps the flat list of handler and entity pairs
 * to tick. A handler must be registered before BindHandler asks for it. Binding first drops a pair
 * the entity already has, then RteAdd enrols it only if the handler's mask includes MSG_TICK. Both
 * the registry and the list live in the shared world, and rteList must be allocated before the
 * first enrolment.
 */
#include "world/handlers.h"

#include <cstring>

#include "base/bytes.h"
#include "base/fatal.h"
#include "world/memory.h"

void RegisterHandler(const char* name, HandlerFunction function, std::uint32_t mask) {
    auto* handler = static_cast<Handler*>(TableNewEntry(world.handlers));
    std::memset(handler->name, 0, sizeof handler->name);
    std::strncpy(handler->name, name, sizeof handler->name - 1);
    handler->function = function;
    handler->mask = mask;
}

Handler* FindHandler(const char* name) {
    for (std::int32_t i = 0; i < world.handlers.count; ++i) {
        auto* handler = world.handlers.at<Handler>(i);
        if (std::strncmp(handler->name, name, sizeof handler->name) == 0) return handler;
    }
    return nullptr;
}

Handler* BindHandler(const char* name, void* entity) {
    RteRemove(entity);
    if (IsNoName(name)) return nullptr;
    Handler* handler = FindHandler(name);
    if (!handler) FatalError(ERR_NOT_FOUND, name);
    RteAdd(handler, entity);
    return handler;
}

void RteAdd(Handler* handler, void* entity) {
    if (!handler || !(handler->mask & MSG_TICK)) return;
    if (world.rteCount >= RTE_LIMIT) FatalError(ERR_OUT_OF);
    world.rteList[world.rteCount].handler = handler;
    world.rteList[world.rteCount].entity = entity;
    ++world.rteCount;
}

// Moves the last pair into the gap, so the list's order can change. An entity that isn't listed is
// ignored.
void RteRemove(void* entity) {
    for (std::int32_t i = world.rteCount - 1; i >= 0; --i) {
        if (world.rteList[i].entity == entity) {
            --world.rteCount;
            world.rteList[i] = world.rteList[world.rteCount];
            return;
        }
    }
}
