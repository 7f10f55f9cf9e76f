// Constant-time lookup by name for the texture and picture tables, so that binding the
// names of a large zone costs time proportional to the names. The table stays the
// authority: a hit is checked against the table's live range before it is used.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>

#include "world/memory.h"

// The live record of that name (records whose first field is their `name`), or null.
template <typename T>
T* NameIndexFind(NameIndex& index, const EntityTable& table, const char* name) {
    auto it = index.slots.find(name);
    if (it == index.slots.end()) return nullptr;
    const std::int32_t slot = it->second;
    if (slot < table.count) {
        T* record = table.at<T>(slot);
        if (std::strncmp(record->name, name, sizeof record->name) == 0) return record;
    }
    index.slots.erase(it);  // the table was changed behind the index's back
    return nullptr;
}

inline void NameIndexAdd(NameIndex& index, const char* name, std::int32_t slot) { index.slots[name] = slot; }

// Removes the record at `slot` from both the table (swapping, as TableRemoveAt does) and
// the index; returns what TableRemoveAt returns.
template <typename T>
void* NameIndexRemoveAt(NameIndex& index, EntityTable& table, std::int32_t slot) {
    index.slots.erase(table.at<T>(slot)->name);
    void* moved = TableRemoveAt(table, slot);
    if (moved && slot < table.count) index.slots[static_cast<T*>(moved)->name] = slot;
    return moved;
}

inline void NameIndexClear(NameIndex& index) { index.slots.clear(); }
