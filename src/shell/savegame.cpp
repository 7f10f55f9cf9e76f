// Saved games: the snapshot's parts as chunks, and saving and loading between passes.
#include "shell/savegame.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <type_traits>

#include "platform/video.h"
#include "shell/automap.h"
#include "shell/files.h"
#include "sim/wall_behaviours.h"

namespace {

// ---- writing and reading numbers and blocks, little-endian ----

struct Out {
    std::vector<std::uint8_t> b;
    void u8(std::uint8_t v) { b.push_back(v); }
    // Lowest byte first whatever the machine's own order: 0x01020304 goes out as 04 03 02 01.
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void u64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void i64(std::int64_t v) { u64(static_cast<std::uint64_t>(v)); }
    // Puts a 64-bit length before the bytes, which In::bytes and GetFixed rely on to find the end
    // of the block.
    void bytes(const void* p, std::size_t n) {
        u64(n);
        const auto* s = static_cast<const std::uint8_t*>(p);
        b.insert(b.end(), s, s + n);
    }
    void text(const std::string& s) { bytes(s.data(), s.size()); }
    // A record copied as it lies in memory: its size is in the LAYO chunk.
    template <typename T>
    void record(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        const auto* s = reinterpret_cast<const std::uint8_t*>(&v);
        b.insert(b.end(), s, s + sizeof(T));
    }
};

// Reads back what Out wrote. A read past the end clears ok, and ok is not set again by the reads,
// so later ones give zeros or empty blocks and a caller can read a whole chunk and test ok once at
// the end.
struct In {
    std::span<const std::uint8_t> b;
    std::size_t at = 0;
    bool ok = true;
    bool Has(std::size_t n) {
        // Compares with the bytes left instead of adding n to at, because a huge n from a damaged
        // file could make that sum wrap round. It relies on at never passing b.size().
        if (!ok || n > b.size() - at) ok = false;
        return ok;
    }
    std::uint64_t un(int width) {
        if (!Has(static_cast<std::size_t>(width))) return 0;
        std::uint64_t v = 0;
        for (int i = 0; i < width; ++i) v |= std::uint64_t{b[at + static_cast<std::size_t>(i)]} << (8 * i);
        at += static_cast<std::size_t>(width);
        return v;
    }
    std::uint8_t u8() { return static_cast<std::uint8_t>(un(1)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(un(4)); }
    std::uint64_t u64() { return un(8); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::int64_t i64() { return static_cast<std::int64_t>(u64()); }
    std::vector<std::uint8_t> bytes() {
        const std::uint64_t n = u64();
        if (!Has(static_cast<std::size_t>(n))) return {};
        std::vector<std::uint8_t> v(b.begin() + static_cast<std::ptrdiff_t>(at),
                                    b.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += static_cast<std::size_t>(n);
        return v;
    }
    std::string text() {
        const std::vector<std::uint8_t> v = bytes();
        return std::string(v.begin(), v.end());
    }
    template <typename T>
    void record(T* v) {
        static_assert(std::is_trivially_copyable_v<T>);
        // On a short read *v keeps its old value; ok is what tells the caller.
        if (!Has(sizeof(T))) return;
        std::memcpy(v, b.data() + at, sizeof(T));
        at += sizeof(T);
    }
    // A count of things each at least `each` bytes long, that the bytes can hold.
    std::size_t count(std::size_t each) {
        // Guards the resize calls that use the result. With 80 bytes left and items of at least 8
        // bytes, a count of 10 passes and 11 is refused, so a damaged count cannot ask for far
        // more memory than the chunk could fill. Dividing also avoids an overflow in count times
        // size.
        const std::uint64_t n = u64();
        if (!ok || each == 0 || n > (b.size() - at) / each) {
            ok = false;
            return 0;
        }
        return static_cast<std::size_t>(n);
    }
};

// The layout of everything copied as bytes; a save is read only where it is the same.
std::vector<std::uint8_t> Layout(const WorldSnapshot& w) {
    // EncodeGame stores this as the LAYO chunk, and DecodeGame works it out again from the world
    // it has read and compares the two byte for byte. Adding, dropping or reordering an entry here
    // therefore makes existing saves refuse to load.
    Out o;
    o.u32(static_cast<std::uint32_t>(sizeof(void*)));
    o.u32(sizeof(RteEntry));
    o.u32(sizeof(TextureRef));
    o.u32(sizeof(ZoneMotion));
    o.u32(sizeof(World));
    // A table's record size is its bytes divided by its capacity: 4800 bytes for 100 records gives
    // 48. A table without capacity gives 0, which avoids the division by zero.
    for (const WorldSnapshot::Table* t : {&w.points, &w.tracks, &w.regions, &w.walls, &w.objects, &w.views})
        o.u32(t->capacity ? static_cast<std::uint32_t>(t->bytes.size() / static_cast<std::size_t>(t->capacity)) : 0);
    return o.b;
}

void PutTable(Out& o, const WorldSnapshot::Table& t) {
    o.i32(t.count);
    o.i32(t.capacity);
    o.bytes(t.bytes.data(), t.bytes.size());
}

void GetTable(In& in, WorldSnapshot::Table* t) {
    t->count = in.i32();
    t->capacity = in.i32();
    t->bytes = in.bytes();
    // Holds the rule 0 <= count <= capacity; a negative capacity fails it too, being below any
    // valid count.
    if (t->count < 0 || t->capacity < t->count) in.ok = false;
}

// The records outside the tables a save can name: the monitors' pictures (-1 for others).
int OutsideIndex(const void* p) {
    for (int i = 0; i < MONITOR_PICTURES; ++i)
        if (MonitorPicture(i) == p) return i;
    return -1;
}

// The chunk has no field names or tags, so GetWorld must read the same fields in the same order
// and widths. A field added on one side only shifts what follows it.
std::vector<std::uint8_t> WorldChunk(const WorldSnapshot& w) {
    Out o;
    for (const WorldSnapshot::Table* t : {&w.points, &w.tracks, &w.regions, &w.walls, &w.objects, &w.views})
        PutTable(o, *t);
    o.u64(w.viewPixels.size());
    for (const std::vector<std::uint8_t>& p : w.viewPixels) o.bytes(p.data(), p.size());
    o.u64(w.regionWalls.size());
    // Goes out as 64 bits whatever the pointer size here; the LAYO chunk holds that size, so a
    // save from a build with another one is refused.
    for (std::uintptr_t v : w.regionWalls) o.u64(v);
    o.u64(w.rte.size());
    for (const RteEntry& e : w.rte) o.record(e);
    const World& z = w.zone;
    o.record(z.zoneMotion);
    o.record(z.skyTexture);
    o.record(z.backdropTexture);
    o.i32(z.skyPeriod);
    o.i32(z.skyColumnsPerAngle);
    // This pointer and the next are stored as plain numbers. GetWorld only casts them back and
    // does not follow them.
    o.u64(reinterpret_cast<std::uintptr_t>(z.zoneHandler));
    o.u64(reinterpret_cast<std::uintptr_t>(z.playerView));
    o.bytes(z.zoneTitle, sizeof z.zoneTitle);
    o.bytes(z.loadedZoneEntry, sizeof z.loadedZoneEntry);
    o.u8(z.zoneLoaded ? 1 : 0);
    o.u32(z.lightLevels);
    o.u32(z.shadesPerLevel);
    o.bytes(z.palette, sizeof z.palette);
    o.bytes(z.skyShade, sizeof z.skyShade);
    o.i32(z.pickupsFound);
    o.i32(z.zoneRequest);
    o.u64(w.extra.size());
    for (const TextureRef& r : w.extra) o.record(r);
    o.u64(w.textureNames.size());
    for (const std::string& s : w.textureNames) o.text(s);
    o.u64(w.pictureNames.size());
    for (const std::string& s : w.pictureNames) o.text(s);
    o.u64(w.steps.size());
    for (const WorldSnapshot::Step& s : w.steps) {
        o.i32(s.texture);
        o.i32(s.step);
    }
    o.u64(w.outside.size());
    for (const void* p : w.outside) o.u32(static_cast<std::uint32_t>(OutsideIndex(p)));
    return o.b;
}

template <std::size_t N, typename T>
void GetFixed(In& in, T (&out)[N]) {
    const std::vector<std::uint8_t> v = in.bytes();
    if (v.size() != sizeof out) in.ok = false;
    else std::memcpy(out, v.data(), sizeof out);
}

void GetWorld(In& in, WorldSnapshot* w) {
    for (WorldSnapshot::Table* t : {&w->points, &w->tracks, &w->regions, &w->walls, &w->objects, &w->views})
        GetTable(in, t);
    // Each picture takes at least the 8 bytes of its length, even when empty, so 8 is the smallest
    // size to count with. The same holds for the names further down.
    w->viewPixels.resize(in.count(8));
    for (std::vector<std::uint8_t>& p : w->viewPixels) p = in.bytes();
    w->regionWalls.resize(in.count(8));
    for (std::uintptr_t& v : w->regionWalls) v = static_cast<std::uintptr_t>(in.u64());
    w->rte.resize(in.count(sizeof(RteEntry)));
    for (RteEntry& e : w->rte) in.record(&e);
    World& z = w->zone;
    in.record(&z.zoneMotion);
    in.record(&z.skyTexture);
    in.record(&z.backdropTexture);
    z.skyPeriod = in.i32();
    z.skyColumnsPerAngle = in.i32();
    z.zoneHandler = reinterpret_cast<Handler*>(static_cast<std::uintptr_t>(in.u64()));
    z.playerView = reinterpret_cast<View*>(static_cast<std::uintptr_t>(in.u64()));
    GetFixed(in, z.zoneTitle);
    GetFixed(in, z.loadedZoneEntry);
    // Forces a terminator, since the name is later used as a C string (SaveGame assigns it to
    // meta.zone) and a damaged save might lack one.
    z.loadedZoneEntry[sizeof z.loadedZoneEntry - 1] = '\0';
    z.zoneLoaded = in.u8() != 0;
    z.lightLevels = static_cast<std::uint16_t>(in.u32());
    z.shadesPerLevel = static_cast<std::uint16_t>(in.u32());
    GetFixed(in, z.palette);
    GetFixed(in, z.skyShade);
    z.pickupsFound = in.i32();
    z.zoneRequest = in.i32();
    w->extra.resize(in.count(sizeof(TextureRef)));
    for (TextureRef& r : w->extra) in.record(&r);
    w->textureNames.resize(in.count(8));
    for (std::string& s : w->textureNames) s = in.text();
    w->pictureNames.resize(in.count(8));
    for (std::string& s : w->pictureNames) s = in.text();
    // A step is two 32-bit numbers, hence 8 bytes each.
    w->steps.resize(in.count(8));
    for (WorldSnapshot::Step& s : w->steps) {
        s.texture = in.i32();
        s.step = in.i32();
    }
    w->outside.resize(in.count(4));
    for (const void*& p : w->outside) {
        // The -1 of OutsideIndex would arrive as 0xFFFFFFFF, fail the range test and give null,
        // which refuses the chunk along with other unknown indexes.
        const std::uint32_t index = in.u32();
        p = index < MONITOR_PICTURES ? MonitorPicture(static_cast<int>(index)) : nullptr;
        if (!p) in.ok = false;
    }
}

// Three timing structures and the frame scale share this chunk. GetTime reads them in the same
// order, including the order inside the braced lists.
std::vector<std::uint8_t> TimeChunk(const Snapshot& s) {
    Out o;
    o.i32(s.frameTime.fps);
    o.i32(s.frameTime.secondsPerFrame);
    o.i32(s.frameTime.tu);
    o.i64(s.frameTime.framesDrawn);
    o.u64(s.frameScale.size());
    for (Fixed f : s.frameScale) o.i32(f);
    const RateMeasure& r = s.rateMeasure;
    o.i32(r.tickRate);
    o.i32(r.minMeasureTicks);
    o.i32(r.timingActive);
    o.i32(r.measureStartTick);
    o.i32(r.measuredFrames);
    o.i32(r.fpsBarLength);
    o.u8(r.lastTickFixed ? 1 : 0);
    const TickClock& c = s.tickClock;
    o.u8(static_cast<std::uint8_t>(c.regime));
    o.u8(c.chosenByRate ? 1 : 0);
    o.u8(c.restartPending ? 1 : 0);
    for (std::int64_t v : {c.restarts, c.ticksRun, c.baseTicks, c.baseTime, c.unitsPerSecond}) o.i64(v);
    o.i32(c.fraction);
    o.i64(c.lastFrameNanos);
    o.i64(c.meanIntervalNanos);
    return o.b;
}

void GetTime(In& in, Snapshot* s) {
    s->frameTime.fps = in.i32();
    s->frameTime.secondsPerFrame = in.i32();
    s->frameTime.tu = in.i32();
    s->frameTime.framesDrawn = in.i64();
    s->frameScale.resize(in.count(4));
    for (Fixed& f : s->frameScale) f = in.i32();
    RateMeasure& r = s->rateMeasure;
    r.tickRate = in.i32();
    r.minMeasureTicks = in.i32();
    r.timingActive = in.i32();
    r.measureStartTick = in.i32();
    r.measuredFrames = in.i32();
    r.fpsBarLength = in.i32();
    r.lastTickFixed = in.u8() != 0;
    TickClock& c = s->tickClock;
    const std::uint8_t regime = in.u8();
    // The byte comes from a file and may match no regime. Values above ByClock refuse the chunk; a
    // regime added after ByClock needs this bound raised.
    if (regime > static_cast<std::uint8_t>(TickRegime::ByClock)) in.ok = false;
    c.regime = static_cast<TickRegime>(regime);
    c.chosenByRate = in.u8() != 0;
    c.restartPending = in.u8() != 0;
    for (std::int64_t* v : {&c.restarts, &c.ticksRun, &c.baseTicks, &c.baseTime, &c.unitsPerSecond}) *v = in.i64();
    c.fraction = in.i32();
    c.lastFrameNanos = in.i64();
    c.meanIntervalNanos = in.i64();
}

// Saves only the part of the controls that play changes. A field left out here keeps the running
// game's value on load, because DecodeGame starts from the current controls before GetControls
// overwrites these.
std::vector<std::uint8_t> ControlsChunk(const ControlsState& c) {
    Out o;
    o.i32(c.quitRequested);
    o.i32(c.mouseMode);
    o.u8(c.mouseLook);
    o.u8(c.helpLatch);
    // The order of the latches is the format: GetControls lists the same five in the same order,
    // and swapping two on one side would exchange their states without any error.
    for (const PressLatch* l : {&c.zoneOneLatch, &c.zoneTwoLatch, &c.mouseModeLatch, &c.lightLatch, &c.flyLatch})
        o.u8(l->held ? 1 : 0);
    o.bytes(c.pendingKeys, sizeof c.pendingKeys);
    o.i32(c.pendingDx);
    o.i32(c.pendingDy);
    o.i32(c.pendingButtons);
    o.i64(c.turnCarry);
    o.i64(c.pitchCarry);
    return o.b;
}

void GetControls(In& in, ControlsState* c) {
    c->quitRequested = in.i32();
    c->mouseMode = in.i32();
    c->mouseLook = in.u8();
    c->helpLatch = in.u8();
    for (PressLatch* l : {&c->zoneOneLatch, &c->zoneTwoLatch, &c->mouseModeLatch, &c->lightLatch, &c->flyLatch})
        l->held = in.u8() != 0;
    GetFixed(in, c->pendingKeys);
    c->pendingDx = in.i32();
    c->pendingDy = in.i32();
    c->pendingButtons = in.i32();
    c->turnCarry = in.i64();
    c->pitchCarry = in.i64();
}

std::vector<std::uint8_t> ViewChunk(const ViewBehaviourState& v) {
    Out o;
    o.i32(v.bobPhase);
    o.i32(v.showHelp);
    o.u8(v.stepsAtTick ? 1 : 0);
    // Going through 16 unsigned bits keeps the upper half zero: -3 is written as 65533, and the
    // cast to int16 in GetView makes it -3 again.
    o.u32(static_cast<std::uint16_t>(v.gun.x));
    o.u32(static_cast<std::uint16_t>(v.gun.y));
    return o.b;
}

// Starts from a default state, so a field the chunk does not hold gets its default rather than
// what *v held before.
void GetView(In& in, ViewBehaviourState* v) {
    *v = ViewBehaviourState{};
    v->bobPhase = in.i32();
    v->showHelp = in.i32();
    v->stepsAtTick = in.u8() != 0;
    v->gun.x = static_cast<std::int16_t>(in.u32());
    v->gun.y = static_cast<std::int16_t>(in.u32());
}

// The input devices and the timer share one chunk, devices first. GetDevices fills both in that
// order.
std::vector<std::uint8_t> DevicesChunk(const InputDevices& d, const TimerState& t) {
    Out o;
    o.bytes(d.keys, sizeof d.keys);
    o.u8(d.pendingPrefix);
    for (std::int32_t v : {d.x, d.y, d.buttons, d.motionX, d.motionY}) o.i32(v);
    o.u32(t.tickCount);
    o.i32(t.divisor);
    for (std::int64_t v : {t.rateNum, t.rateDen}) o.i64(v);
    o.u32(t.baseTicks);
    for (std::int64_t v : {t.baseNanos, t.baseFrame, t.virtualFrame}) o.i64(v);
    return o.b;
}

void GetDevices(In& in, InputDevices* d, TimerState* t) {
    GetFixed(in, d->keys);
    d->pendingPrefix = in.u8();
    for (std::int32_t* v : {&d->x, &d->y, &d->buttons, &d->motionX, &d->motionY}) *v = in.i32();
    t->tickCount = in.u32();
    t->divisor = in.i32();
    for (std::int64_t* v : {&t->rateNum, &t->rateDen}) *v = in.i64();
    t->baseTicks = in.u32();
    for (std::int64_t* v : {&t->baseNanos, &t->baseFrame, &t->virtualFrame}) *v = in.i64();
}

// The game's count and time across the zones. A save without it (made before the game
// kept them) starts them afresh from where it was saved.
std::vector<std::uint8_t> GameChunk(const GameState& g) {
    Out o;
    o.i64(g.playedTu);
    for (const std::int32_t v : {g.carried.found, g.carried.total, g.atFinish.found, g.atFinish.total}) o.i32(v);
    o.u8(g.finished ? 1 : 0);
    return o.b;
}

void GetGame(In& in, GameState* g) {
    g->playedTu = in.i64();
    for (std::int32_t* v : {&g->carried.found, &g->carried.total, &g->atFinish.found, &g->atFinish.total}) *v = in.i32();
    g->finished = in.u8() != 0;
}

// The engine version is not in here: EncodeGame puts it in the file's head, and DecodeGame copies
// it back from there.
std::vector<std::uint8_t> MetaChunk(const SaveMeta& m) {
    Out o;
    o.text(m.zone);
    o.i64(m.pass);
    o.i64(m.ticksRun);
    o.u8(m.regime);
    o.i32(m.fps);
    o.i32(m.timer);
    o.i32(m.check);
    return o.b;
}

// Fills *m as it reads, so after a false return its fields may be partly set and should not be
// used.
bool GetMeta(std::span<const std::uint8_t> bytes, SaveMeta* m) {
    In in{bytes};
    m->zone = in.text();
    m->pass = in.i64();
    m->ticksRun = in.i64();
    m->regime = in.u8();
    m->fps = in.i32();
    m->timer = in.i32();
    m->check = in.i32();
    // Leftover bytes count as damage. A zero byte inside the zone name is refused too, because the
    // name would end early wherever it is used as a C string.
    return in.ok && in.at == bytes.size() && m->pass >= 0 && !m->zone.empty() &&
           m->zone.find('\0') == std::string::npos;
}

// Packs one mark per region into one bit, lowest bit first. Ten regions need (10 + 7) / 8 = 2
// bytes, and region 9 is bit 1 of byte 1. The count is stored as well, since 2 bytes could stand
// for 9 to 16 regions.
std::vector<std::uint8_t> SeenChunk(const std::vector<std::uint8_t>& seen) {
    Out o;
    o.u64(seen.size());
    std::vector<std::uint8_t> bits((seen.size() + 7) / 8, 0);
    for (std::size_t i = 0; i < seen.size(); ++i)
        if (seen[i]) bits[i / 8] = static_cast<std::uint8_t>(bits[i / 8] | (1u << (i % 8)));
    o.bytes(bits.data(), bits.size());
    return o.b;
}

void GetSeen(In& in, std::vector<std::uint8_t>* seen) {
    const std::uint64_t count = in.u64();
    const std::vector<std::uint8_t> bits = in.bytes();
    if (!in.ok || bits.size() != (count + 7) / 8) {
        in.ok = false;
        return;
    }
    seen->assign(static_cast<std::size_t>(count), 0);
    // Gives each region a byte of 0 or 1 again, so a mark that was some other nonzero value comes
    // back as 1.
    for (std::size_t i = 0; i < seen->size(); ++i) (*seen)[i] = (bits[i / 8] >> (i % 8)) & 1;
}

std::vector<std::uint8_t> InfoChunk(const SaveInfo& info) {
    Out o;
    o.text(info.title);
    o.i64(info.secondsPlayed);
    o.i64(info.writtenAt);
    o.bytes(info.thumb.data(), info.thumb.size());
    o.bytes(info.palette.data(), info.palette.size());
    return o.b;
}

// Checks only the picture and its palette: the picture is either empty, as Thumbnail returns it
// for a screen it cannot use, or exactly the slot's size with a palette of 768 bytes. Without a
// picture the palette's size does not matter.
void GetInfo(In& in, SaveInfo* info) {
    info->title = in.text();
    info->secondsPlayed = in.i64();
    info->writtenAt = in.i64();
    info->thumb = in.bytes();
    info->palette = in.bytes();
    const std::size_t pixels = static_cast<std::size_t>(SAVE_THUMB_WIDTH) * SAVE_THUMB_HEIGHT;
    if ((!info->thumb.empty() && info->thumb.size() != pixels) || (!info->thumb.empty() && info->palette.size() != 768))
        in.ok = false;
}

// The screen's 4:3 picture scaled down to the slot's picture (the nearest pixel).
std::vector<std::uint8_t> Thumbnail(const std::vector<std::uint8_t>& screen) {
    const std::int32_t w = Screen.width, h = Screen.height, margin = ScreenMargin();
    // Guards the divisions and indexes below: there must be columns left between the margins, and
    // the buffer must hold exactly width times height pixels. Otherwise the save simply goes
    // without a picture.
    if (w <= 2 * margin || h <= 0 || screen.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h))
        return {};
    const std::int32_t picture = w - 2 * margin;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(SAVE_THUMB_WIDTH) * SAVE_THUMB_HEIGHT);
    for (std::int32_t y = 0; y < SAVE_THUMB_HEIGHT; ++y)
        for (std::int32_t x = 0; x < SAVE_THUMB_WIDTH; ++x) {
            // Samples at the middle of each target pixel. For a picture 640 wide and a target 160
            // wide, x = 0 reads column 2 and x = 159 reads 319 * 640 / 320 = 638, both counted
            // from the margin. As 2x + 1 stays below twice the target width, the column stays
            // inside the picture.
            const std::int32_t sx = margin + (2 * x + 1) * picture / (2 * SAVE_THUMB_WIDTH);
            const std::int32_t sy = (2 * y + 1) * h / (2 * SAVE_THUMB_HEIGHT);
            out[static_cast<std::size_t>(y * SAVE_THUMB_WIDTH + x)] =
                screen[static_cast<std::size_t>(sy) * static_cast<std::size_t>(w) + static_cast<std::size_t>(sx)];
        }
    return out;
}

// A chunk read whole by `get`; false when missing, short or long.
template <typename F>
bool Read(const SaveFile& file, const char (&id)[5], F get) {
    const SaveChunk* chunk = file.Find(id);
    if (!chunk) return false;
    In in{chunk->data};
    get(in);
    // A reader that stops early is an error as well: leftover bytes mean that the chunk and its
    // reader disagree about the fields.
    return in.ok && in.at == chunk->data.size();
}

// The common first step of reading a save: the container with its checksum, then the META chunk.
// The error text is a phrase such as "is cut short", without a subject, which the callers put
// after the file's name.
bool DecodeFile(std::span<const std::uint8_t> bytes, SaveFile* file, SaveMeta* meta, std::string* error) {
    if (!DecodeSave(bytes, file, error)) return false;
    const SaveChunk* m = file->Find("META");
    if (!m || !GetMeta(m->data, meta)) {
        *error = "is damaged (its META chunk cannot be read)";
        return false;
    }
    return true;
}

}  // namespace

std::vector<std::uint8_t> EncodeGame(const Snapshot& s, const SaveMeta& meta, const std::vector<SaveArchive>& archives,
                                     const SaveInfo& info, const std::vector<std::uint8_t>& seenRegions) {
    // Readers look chunks up by id, so their order here is free, but DecodeGame insists on LAYO,
    // META, WRLD, TIME, CTRL, VIEW, DEVS and SCRN. MAPS, GAME and INFO may be missing from a save,
    // and a new chunk should be optional in the same way if existing saves are to load.
    SaveFile file;
    file.engineVersion = meta.engineVersion;
    file.archives = archives;
    file.Add("LAYO", Layout(s.world));
    file.Add("META", MetaChunk(meta));
    file.Add("WRLD", WorldChunk(s.world));
    file.Add("TIME", TimeChunk(s));
    file.Add("CTRL", ControlsChunk(s.controls));
    file.Add("VIEW", ViewChunk(s.viewBehaviours));
    file.Add("DEVS", DevicesChunk(s.devices, s.timer));
    file.Add("GAME", GameChunk(s.game));
    Out screen;
    // The screen gets its own length prefix inside the chunk, because DecodeGame reads it back
    // with In::bytes.
    screen.bytes(s.screen.data(), s.screen.size());
    file.Add("SCRN", std::move(screen.b));
    file.Add("MAPS", SeenChunk(seenRegions));
    file.Add("INFO", InfoChunk(info));
    return EncodeSave(file);
}

// Decodes into locals and moves them out after the last check, so a refused save leaves the
// snapshot, meta, archives and seen regions of the caller as they were; only *error is set.
bool DecodeGame(std::span<const std::uint8_t> bytes, Snapshot* snapshot, SaveMeta* meta,
                std::vector<SaveArchive>* archives, std::string* error, std::vector<std::uint8_t>* seenRegions) {
    SaveFile file;
    SaveMeta m;
    if (!DecodeFile(bytes, &file, &m, error)) return false;
    m.engineVersion = file.engineVersion;
    Snapshot s;
    // What the settings give the controls (preset, bindings, mouse, pad) is the running
    // game's, not the save's: the CTRL chunk holds only the latches and what is pending.
    s.controls = controls;
    // WRLD is read before the layout is compared, since Layout needs the sizes and capacities of
    // the tables that were read.
    bool ok = Read(file, "WRLD", [&](In& in) { GetWorld(in, &s.world); });
    const SaveChunk* layout = file.Find("LAYO");
    if (!layout || !ok || layout->data != Layout(s.world)) {
        *error = ok ? "was made by a build of another memory layout" : "is damaged (its WRLD chunk cannot be read)";
        // Three causes share this branch. With both chunks there and readable, the layouts differ
        // and the first message stands; a missing LAYO replaces whichever message was set;
        // otherwise WRLD itself could not be read.
        if (layout && ok) return false;
        if (!layout) *error = "is damaged (it has no LAYO chunk)";
        return false;
    }
    // All five are read before any result is looked at, and the first failure in this order names
    // the error. Each fills its own part of s, so none depends on another.
    const struct {
        const char* id;
        bool ok;
    } parts[] = {
        {"TIME", Read(file, "TIME", [&](In& in) { GetTime(in, &s); })},
        {"CTRL", Read(file, "CTRL", [&](In& in) { GetControls(in, &s.controls); })},
        {"VIEW", Read(file, "VIEW", [&](In& in) { GetView(in, &s.viewBehaviours); })},
        {"DEVS", Read(file, "DEVS", [&](In& in) { GetDevices(in, &s.devices, &s.timer); })},
        {"SCRN", Read(file, "SCRN", [&](In& in) { s.screen = in.bytes(); })},
    };
    for (const auto& part : parts)
        if (!part.ok) {
            *error = std::string("is damaged (its ") + part.id + " chunk cannot be read)";
            return false;
        }
    // Saves of before the automap's chunk have seen nothing.
    std::vector<std::uint8_t> seen;
    // Asking Find first separates a missing chunk, which is accepted, from one that is there but
    // cannot be read, which refuses the save.
    if (file.Find("MAPS") && !Read(file, "MAPS", [&](In& in) { GetSeen(in, &seen); })) {
        *error = "is damaged (its MAPS chunk cannot be read)";
        return false;
    }
    if (file.Find("GAME") && !Read(file, "GAME", [&](In& in) { GetGame(in, &s.game); })) {
        *error = "is damaged (its GAME chunk cannot be read)";
        return false;
    }
    // The count and the pictures are stored separately in WRLD, so each can be well formed while
    // the two disagree.
    if (s.world.views.count != static_cast<std::int32_t>(s.world.viewPixels.size())) {
        *error = "is damaged (its views do not match their pictures)";
        return false;
    }
    // The pass is stored only in META, so it has to be carried over to the snapshot here.
    s.pass = m.pass;
    if (seenRegions) *seenRegions = std::move(seen);
    *snapshot = std::move(s);
    *meta = std::move(m);
    *archives = std::move(file.archives);
    return true;
}

// The whole file is read and its checksum tested, but of the chunks only META is decoded, so a
// save of another memory layout still gives its meta.
bool ReadSaveMeta(const std::string& path, SaveMeta* meta, std::string* error) {
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!ReadWholeFile(path, &bytes, &why)) {
        *error = "cannot read the save " + path + ": " + why;
        return false;
    }
    SaveFile file;
    if (!DecodeFile(bytes, &file, meta, &why)) {
        *error = "the file " + path + " " + why;
        return false;
    }
    return true;
}

// Keeps the order of the paths, which CompareArchives depends on.
std::vector<SaveArchive> RunningArchives(const std::vector<std::string>& paths) {
    std::vector<SaveArchive> out;
    for (const std::string& path : paths) {
        SaveArchive a{path, 0, 0};
        std::error_code ec;
        // A path that is not a regular file, or cannot be read, stays in the list with size 0 and
        // hash 0, so the positions of the others do not shift.
        if (std::filesystem::is_regular_file(path, ec)) HashFileContents(path, &a.size, &a.hash);
        out.push_back(a);
    }
    return out;
}

// Takes the snapshot first and fills the meta, the slot's info and the chunks from that one
// snapshot, so that they agree. The options supply the rest of the meta; zone, pass, ticks and
// regime are overwritten from the snapshot.
bool SaveGame(const std::string& path, const SaveMeta& options, const std::vector<SaveArchive>& archives,
              std::string* error) {
    const Snapshot s = TakeSnapshot();
    // Tested before anything is written: such a reference would be stored as -1, and the finished
    // save would then be refused on loading.
    if (std::any_of(s.world.outside.begin(), s.world.outside.end(), [](const void* p) { return OutsideIndex(p) < 0; })) {
        *error = "cannot save to " + path + ": the world holds a reference a save cannot name";
        return false;
    }
    SaveMeta meta = options;
    meta.zone = s.world.zone.loadedZoneEntry;
    meta.pass = s.pass;
    meta.ticksRun = s.tickClock.ticksRun;
    meta.regime = static_cast<std::uint8_t>(s.tickClock.regime);
    SaveInfo info;
    const char* title = s.world.zone.zoneTitle;
    // Ends at the first zero byte or at the end of the array, so a title that fills the array
    // without a terminator is not read past.
    info.title.assign(title, std::find(title, title + sizeof s.world.zone.zoneTitle, '\0'));
    // Whole seconds, rounded down: were the rate 60, 179 ticks would give 2.
    info.secondsPlayed = s.tickClock.ticksRun / FIXED_TICK_RATE;
    info.writtenAt = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();
    info.thumb = Thumbnail(s.screen);
    // Saved only along with a picture, which is the one case where GetInfo asks for it.
    if (!info.thumb.empty()) info.palette.assign(screenPalette, screenPalette + 768);
    std::string why;
    if (!WriteFileAtomically(path, EncodeGame(s, meta, archives, info, SeenRegionBits()), &why, true)) {
        *error = "cannot save to " + path + ": " + why;
        return false;
    }
    return true;
}

bool LoadGame(const std::string& path, const std::vector<SaveArchive>& archives, std::string* error,
              std::vector<std::uint8_t>* read) {
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!ReadWholeFile(path, &bytes, &why)) {
        *error = "cannot read the save " + path + ": " + why;
        return false;
    }
    if (!LoadGameBytes(bytes, "the file " + path, archives, error)) return false;
    // Handed over only after a successful load, and after LoadGameBytes is done with its view of
    // the bytes, as the move empties the vector. A caller that does not need them passes null.
    if (read) *read = std::move(bytes);
    return true;
}

bool LoadGameBytes(std::span<const std::uint8_t> bytes, const std::string& name,
                   const std::vector<SaveArchive>& archives, std::string* error) {
    Snapshot s;
    SaveMeta meta;
    std::vector<SaveArchive> saved;
    std::vector<std::uint8_t> seen;
    std::string why;
    // The order matters: the archives are compared only when decoding succeeded, as saved is not
    // filled before that. Either step leaves its reason in why.
    if (!DecodeGame(bytes, &s, &meta, &saved, &why, &seen) || !(why = CompareArchives(saved, archives)).empty()) {
        *error = name + " " + why;
        return false;
    }
    // The feed goes on from the save's pass: what earlier events set is in the save.
    s.feed = CurrentFeedPosition();
    // Drops events of passes before the save's: for a save of pass 120, an event of frame 119 goes
    // and one of frame 120 stays.
    std::erase_if(s.feed.pending, [&](const ScriptEvent& e) { return e.frame < s.pass; });
    // Both kinds of refusal have returned above, so a save that is turned down never reaches the
    // running game's state.
    RestoreSnapshot(s);
    SetSeenRegionBits(seen);  // of the zone the snapshot put back
    return true;
}

// An empty path or a missing file returns the slot as constructed. From there on the state is
// Refused until the last check has passed, so each early return needs only its error text. A slot
// refused for its archives or its INFO chunk still has its meta filled in.
SlotInfo LoadSlotInfo(const std::string& path, const std::vector<SaveArchive>& running) {
    SlotInfo slot;
    std::vector<std::uint8_t> bytes;
    std::string why;
    std::error_code ec;
    // With the error code the test does not throw; a path that cannot be examined counts as having
    // no file.
    if (path.empty() || !std::filesystem::exists(path, ec)) return slot;
    slot.state = SlotInfo::State::Refused;
    SaveFile file;
    if (!ReadWholeFile(path, &bytes, &why) || !DecodeFile(bytes, &file, &slot.meta, &why) ||
        !(why = CompareArchives(file.archives, running)).empty()) {
        slot.error = why;
        return slot;
    }
    // INFO is optional: without it the slot is still Ready, with default info.
    if (file.Find("INFO") && !Read(file, "INFO", [&](In& in) { GetInfo(in, &slot.info); })) {
        slot.error = "is damaged (its INFO chunk cannot be read)";
        // GetInfo stores each field before it checks the sizes, so what it left behind is cleared.
        slot.info = SaveInfo{};
        return slot;
    }
    slot.state = SlotInfo::State::Ready;
    return slot;
}

// A variable that is set but empty counts as unset. With neither usable the result is "", which
// SlotPath passes on as "" and LoadSlotInfo takes as a slot without a file.
std::string SaveFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/zav/saves";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/zav/saves";
    return "";
}

// QUICK_SLOT and AUTO_SLOT are the two ends of the valid range and have names of their own; a slot
// between them, say 3, becomes "slot3.sav". Outside the range the path is "".
std::string SlotPath(const std::string& folder, int slot) {
    if (folder.empty() || slot < QUICK_SLOT || slot > AUTO_SLOT) return "";
    if (slot == QUICK_SLOT) return folder + "/quick.sav";
    if (slot == AUTO_SLOT) return folder + "/autosave.sav";
    return folder + "/slot" + std::to_string(slot) + ".sav";
}
