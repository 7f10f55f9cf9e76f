/*
 * Turns record pointers into one-based table handles by linear search, and handles back into
 * pointers by index. A handle names a place in the table, not a lasting identity, so after a
 * removal ObjectTableRemoved must run before stored object handles are resolved again. The same
 * word means different things to different behaviours, so the handler's function is checked before
 * a word is treated as a handle.
 */
#include "sim/behaviour_blocks.h"

#include "sim/behaviours.h"
#include "world/memory.h"

namespace {

template <typename T>
RecordHandle HandleIn(const EntityTable& table, const T* record) {
    if (!record) return NO_RECORD;
    for (std::int32_t i = 0; i < table.count; ++i)
        if (table.at<T>(i) == record) return RecordHandle{i} + 1;
    return NO_RECORD;
}

template <typename T>
T* RecordOf(const EntityTable& table, RecordHandle handle) {
    // The lower bound also turns away PanelBlock::TOUCHER_GONE, which is -1.
    if (handle <= 0 || handle > table.count) return nullptr;
    return table.at<T>(static_cast<std::int32_t>(handle - 1));
}

bool Runs(const Handler* handler, HandlerFunction function) { return handler && handler->function == function; }

// A handle word after the object table moved its last entry into a freed place; a word
// that named the removed object becomes `gone`.
void Renumber(BlockWord& word, std::int32_t removed, std::int32_t moved, BlockWord gone) {
    // With removed 2 and moved 5, a word of 3 becomes `gone` and 6 becomes 3. This test comes
    // first so that removing the last entry, where both indices are equal, gives `gone`.
    if (word == RecordHandle{removed} + 1)
        word = gone;
    else if (word == RecordHandle{moved} + 1)
        word = RecordHandle{removed} + 1;
}

}  // namespace

RecordHandle ObjectHandle(const Object* object) { return HandleIn(world.objects, object); }
RecordHandle RegionHandle(const Region* region) { return HandleIn(world.regions, region); }
Object* ObjectOfHandle(RecordHandle handle) { return RecordOf<Object>(world.objects, handle); }
Region* RegionOfHandle(RecordHandle handle) { return RecordOf<Region>(world.regions, handle); }

void ObjectTableRemoved(std::int32_t removed, std::int32_t moved) {
    for (std::int32_t i = 0; i < world.objects.count; ++i) {
        Object* o = world.objects.at<Object>(i);
        if (Runs(o->handler, BehaviourOPROJ)) Renumber(o->handlerParam, removed, moved, NO_RECORD);
    }
    for (std::int32_t i = 0; i < world.walls.count; ++i) {
        Wall* w = world.walls.at<Wall>(i);
        if (Runs(w->handler, BehaviourWTAGLI)) Renumber(w->handlerState1, removed, moved, PanelBlock::TOUCHER_GONE);
    }
}

BlockReferences ReferencesOf(const Handler* handler) {
    constexpr ReferenceTable N = ReferenceTable::None;
    if (Runs(handler, BehaviourOPROJ)) return {{ReferenceTable::Object, ReferenceTable::Region, N, N}};
    if (Runs(handler, BehaviourWTAGLI)) return {{N, N, ReferenceTable::Object, N}};
    return {{N, N, N, N}};
}
