/*
 * Delivers event codes to the handlers of world records and keeps the list of objects in each
 * region. SendMessage is the masked path, which TriggerTag and the two link functions use, while
 * BroadcastMessage calls the handler functions itself. Both passes over the tables go through
 * ForEachLive. LinkObject and UnlinkObject share the region's list head and the object's own link,
 * so an object must be unlinked before it is linked elsewhere.
 */
#include "world/messages.h"

#include "world/memory.h"
#include "world/zone.h"

void SendMessage(Handler* handler, void* entity, std::uint32_t message, void* argument) {
    if (!handler || !(handler->mask & message)) return;
    handler->function(entity, message, argument);
}

namespace {

// Walks a table by index, reading the count again before every step: a handler may
// add or remove records while the pass runs.
template <typename T, typename Visit>
void ForEachLive(EntityTable& table, Visit visit) {
    for (std::int32_t i = 0; i < table.count; ++i) visit(table.at<T>(i));
}

}  // namespace

void TriggerTag(std::int32_t tag) {
    if (tag < 0) return;
    ForEachLive<Object>(world.objects, [tag](Object* o) {
        if (o->tag == tag) SendMessage(o->handler, o, MSG_TRIGGER, nullptr);
    });
    ForEachLive<Wall>(world.walls, [tag](Wall* w) {
        if (w->tag == tag) SendMessage(w->handler, w, MSG_TRIGGER, nullptr);
    });
    ForEachLive<Region>(world.regions, [tag](Region* r) {
        if (r->tag == tag) SendMessage(r->handler, r, MSG_TRIGGER, nullptr);
    });
}

void BroadcastMessage(std::uint32_t message) {
    ForEachLive<Object>(world.objects, [message](Object* o) {
        if (o->handler) o->handler->function(o, message, nullptr);
    });
    ForEachLive<Wall>(world.walls, [message](Wall* w) {
        if (w->handler) w->handler->function(w, message, nullptr);
    });
    ForEachLive<Region>(world.regions, [message](Region* r) {
        if (r->handler) r->handler->function(r, message, nullptr);
    });
    ForEachLive<View>(world.views, [message](View* v) {
        if (v->handler) v->handler->function(v, message, nullptr);
    });
    if (world.zoneHandler) world.zoneHandler->function(nullptr, message, nullptr);
}

// The object is put at the head of the list before either message goes out, so both handlers
// already find it in the region.
void LinkObject(Object* object, Region* region) {
    object->region = region;
    object->nextInRegion = region->firstObject;
    region->firstObject = object;
    SendMessage(region->handler, region, MSG_ENTER, object);
    SendMessage(object->handler, object, MSG_ENTER, region);
}

// Messages go out before the list changes, so handlers can still read the object's region. An
// object in no region returns early and sends nothing.
void UnlinkObject(Object* object) {
    Region* region = object->region;
    if (!region) return;
    SendMessage(region->handler, region, MSG_LEAVE, object);
    SendMessage(object->handler, object, MSG_LEAVE, region);
    // Holding the address of the link makes the head no special case: in A, B, C, removing B
    // writes C into A's link, and removing A writes B into firstObject.
    for (Object** link = &region->firstObject; *link; link = &(*link)->nextInRegion) {
        if (*link == object) {
            *link = object->nextInRegion;
            break;
        }
    }
    object->nextInRegion = nullptr;
    object->region = nullptr;
}
