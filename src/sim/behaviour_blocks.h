// The behaviour blocks (handlerParam, handlerState0..2) of regions, walls, objects and
// views, seen through each behaviour's own meaning: one small view per behaviour with named
// accessors, and an enumeration for every phase. The words keep the widths and signs the
// zone file and the behaviours' arithmetic give them; only the names are new.
//
// Words that refer to another record hold a RecordHandle: the record's index in its table
// plus one, 0 for none. BlockReferences tells, for a record's behaviour, which of its words
// are handles and into which table, so that a saved game can store them as references.
#pragma once
#include <cstdint>

#include "world/records.h"

// ---- References ----

using RecordHandle = BlockWord;  // table index + 1; 0: none
constexpr RecordHandle NO_RECORD = 0;

RecordHandle ObjectHandle(const Object* object);  // NO_RECORD for null or a record not in the table
RecordHandle RegionHandle(const Region* region);
Object* ObjectOfHandle(RecordHandle handle);  // null for NO_RECORD or a handle past the table
Region* RegionOfHandle(RecordHandle handle);

// Objects are removed by moving the table's last one into the freed place; called after
// that, it re-points the handles that named the moved object; those that named the removed
// one become "none" (a projectile's shooter) or "gone" (a panel's toucher). `removed` is the freed index, `moved` the last one's old index.
void ObjectTableRemoved(std::int32_t removed, std::int32_t moved);

enum class ReferenceTable : std::uint8_t { None, Object, Region };

// Which words of an entity's block hold handles: [0] handlerParam, [1..3] handlerState0..2.
// ("WMTXV" and "RCTXV" keep a view's index as the zone gives it, a plain number.)
struct BlockReferences {
    ReferenceTable word[4];
};
BlockReferences ReferencesOf(const Handler* handler);

// ---- Phases ----

enum class DoorPhase : BlockWord { Idle = 0, Moving = 1 };
// Whether a moving door's last tick was held back by something in its way (a door that is
// held answers a trigger by going back).
enum class DoorHold : BlockWord { Free = 0, Held = 1 };
enum class RunPhase : BlockWord { Walking = 0, Running = 1 };
enum class ProjectilePhase : BlockWord { Flying = 0, Exploding = 1 };
enum class WalkerPhase : BlockWord { Straight = 0, Bumped = 1 };                      // "OWALK"
enum class SwitchedWalkerPhase : BlockWord { Stopped = 0, Walking = 1, Bumped = 2 };  // "OTWALK"
enum class PanelSwitch : BlockWord { Pulsing = 0, Stopped = 1 };

// ---- Views of the blocks ----

// "OPLAY": reload timer (TU), the shade distance before the muzzle flash, run doubling.
struct PlayerBlock {
    Object& o;
    BlockWord Reload() const { return o.handlerParam; }
    void SetReload(BlockWord timer) { o.handlerParam = timer; }
    Fixed ShadeBeforeFlash() const { return static_cast<Fixed>(o.handlerState0); }
    void SetShadeBeforeFlash(Fixed shade) { o.handlerState0 = shade; }
    RunPhase Run() const { return static_cast<RunPhase>(o.handlerState2); }
    void SetRun(RunPhase phase) { o.handlerState2 = static_cast<BlockWord>(phase); }
    void Reset() {
        o.handlerState2 = 0;
        o.handlerState0 = 0;
        o.handlerParam = 0;
    }
};

// "OPROJ": the shooter, the region lit by the explosion, flying or exploding.
struct ProjectileBlock {
    Object& o;
    RecordHandle Shooter() const { return o.handlerParam; }
    void SetShooter(const Object* shooter) { o.handlerParam = ObjectHandle(shooter); }
    Region* LitRegion() const { return RegionOfHandle(o.handlerState0); }
    void SetLitRegion(const Region* region) { o.handlerState0 = RegionHandle(region); }
    ProjectilePhase Phase() const { return static_cast<ProjectilePhase>(o.handlerState2); }
    void SetPhase(ProjectilePhase phase) { o.handlerState2 = static_cast<BlockWord>(phase); }
};

// "OWALK" and "OTWALK": the turn side (nonzero: left) and the walking phase.
struct WalkerBlock {
    Object& o;
    bool TurnsLeft() const { return o.handlerParam != 0; }
    WalkerPhase Phase() const { return static_cast<WalkerPhase>(o.handlerState2); }
    void SetPhase(WalkerPhase phase) { o.handlerState2 = static_cast<BlockWord>(phase); }
    SwitchedWalkerPhase SwitchedPhase() const { return static_cast<SwitchedWalkerPhase>(o.handlerState2); }
    void SetSwitchedPhase(SwitchedWalkerPhase phase) { o.handlerState2 = static_cast<BlockWord>(phase); }
};

// "RTCDOR1" (open height: the ceiling's) and "RTDOR2" (open height: the floor's): speed
// (Fixed, its sign the direction), open height, phase; handlerState0 tells a held door.
struct RegionDoorBlock {
    Region& r;
    BlockWord Speed() const { return r.handlerParam; }
    void SetSpeed(BlockWord speed) { r.handlerParam = speed; }
    Fixed OpenHeight() const { return static_cast<Fixed>(r.handlerState1); }
    void SetOpenHeight(Fixed height) { r.handlerState1 = height; }
    DoorPhase Phase() const { return static_cast<DoorPhase>(r.handlerState2); }
    void SetPhase(DoorPhase phase) { r.handlerState2 = static_cast<BlockWord>(phase); }
    DoorHold Hold() const { return static_cast<DoorHold>(r.handlerState0); }
    void SetHold(DoorHold hold) { r.handlerState0 = static_cast<BlockWord>(hold); }
};

// "RFUP1": speed (Fixed, its sign the direction) and the lowest floor height.
struct LiftBlock {
    Region& r;
    BlockWord Speed() const { return r.handlerParam; }
    void SetSpeed(BlockWord speed) { r.handlerParam = speed; }
    Fixed LowestFloor() const { return static_cast<Fixed>(r.handlerState1); }
    void SetLowestFloor(Fixed height) { r.handlerState1 = height; }
};

// "WTDOR2": phase; handlerState0 tells a held door.
struct TrackDoorBlock {
    Wall& w;
    DoorPhase Phase() const { return static_cast<DoorPhase>(w.handlerState2); }
    void SetPhase(DoorPhase phase) { w.handlerState2 = static_cast<BlockWord>(phase); }
    DoorHold Hold() const { return static_cast<DoorHold>(w.handlerState0); }
    void SetHold(DoorHold hold) { w.handlerState0 = static_cast<BlockWord>(hold); }
};

// "WTAGLI": pulse timer (TU), pulse step (its low 16 bits), the toucher while it stays in
// contact (TOUCHER_GONE once it was removed while in contact), and the switch in
// handlerState2's lowest byte with the touched-since-last-tick bit above it.
struct PanelBlock {
    static constexpr BlockWord TOUCHED = 0x100;
    static constexpr RecordHandle TOUCHER_GONE = -1;
    Wall& w;
    BlockWord PulseTimer() const { return w.handlerParam; }
    void SetPulseTimer(BlockWord timer) { w.handlerParam = timer; }
    std::int16_t PulseStep() const { return static_cast<std::int16_t>(w.handlerState0); }
    void SetPulseStep(BlockWord step) { w.handlerState0 = step; }
    RecordHandle Toucher() const { return w.handlerState1; }
    void SetToucher(RecordHandle toucher) { w.handlerState1 = toucher; }
    PanelSwitch Switch() const { return static_cast<PanelSwitch>(w.handlerState2 & 0xFF); }
    void SetSwitch(PanelSwitch s) {
        w.handlerState2 = (w.handlerState2 & ~BlockWord{0xFF}) | static_cast<BlockWord>(s);
    }
    bool Touched() const { return (w.handlerState2 & TOUCHED) != 0; }
    void SetTouched(bool touched) {
        w.handlerState2 = touched ? w.handlerState2 | TOUCHED : w.handlerState2 & ~TOUCHED;
    }
    void Reset() {
        w.handlerParam = 0;
        w.handlerState1 = 0;
        w.handlerState2 = 0;
    }
};

// "WLEN": which end the texture keeps to (nonzero: the end point), the end point's texture
// coordinate, and the last |dx| and |dy| of the wall (Fixed, 64-bit).
struct LengthBlock {
    Wall& w;
    bool KeepsEnd() const { return w.handlerParam != 0; }
    std::int64_t EndTexel() const { return w.handlerState0; }
    void SetEndTexel(std::int64_t texel) { w.handlerState0 = texel; }
    std::int64_t SpanX() const { return w.handlerState1; }
    std::int64_t SpanY() const { return w.handlerState2; }
    void SetSpans(std::int64_t x, std::int64_t y) {
        w.handlerState1 = x;
        w.handlerState2 = y;
    }
};

// "WTXVER": scroll speed (Fixed texels per second, from the zone value's low 8 bits).
struct ScrollBlock {
    Wall& w;
    Fixed Speed() const { return static_cast<Fixed>(w.handlerParam); }
    void SetSpeedFromZone() { w.handlerParam = (w.handlerParam & 255) << 16; }
};

// ---- The game's own behaviours (sim/game_behaviours.cpp) ----

// "REXIT": the destination's number (NumberedZoneEntry; 0: the finish of the game) in the
// parameter's low byte, and EXIT_ALWAYS for an exit that needs no goal.
struct ExitBlock {
    static constexpr BlockWord EXIT_ALWAYS = 0x100;
    Region& r;
    std::int32_t Destination() const { return static_cast<std::int32_t>(r.handlerParam & 0xFF); }
    bool Always() const { return (r.handlerParam & EXIT_ALWAYS) != 0; }
};

enum class ShotWalkerPhase : BlockWord { Walking = 0, Bumped = 1, Flinching = 2, Down = 3 };

// "OSWALK": the hits it takes before it falls (0: SHOT_WALKER_HITS), the hits taken, the
// flinch's time left (Fixed TU) and the phase. Its turn side is OWALK's (the parameter's
// sign: negative turns left).
struct ShotWalkerBlock {
    static constexpr std::int32_t DEFAULT_HITS = 3;
    Object& o;
    std::int32_t HitsToFall() const {
        const BlockWord n = o.handlerParam < 0 ? -o.handlerParam : o.handlerParam;
        return n == 0 ? DEFAULT_HITS : static_cast<std::int32_t>(n);
    }
    bool TurnsLeft() const { return o.handlerParam < 0; }
    std::int32_t Hits() const { return static_cast<std::int32_t>(o.handlerState0); }
    void SetHits(std::int32_t hits) { o.handlerState0 = hits; }
    Fixed FlinchLeft() const { return static_cast<Fixed>(o.handlerState1); }
    void SetFlinchLeft(Fixed tu) { o.handlerState1 = tu; }
    ShotWalkerPhase Phase() const { return static_cast<ShotWalkerPhase>(o.handlerState2); }
    void SetPhase(ShotWalkerPhase phase) { o.handlerState2 = static_cast<BlockWord>(phase); }
};
