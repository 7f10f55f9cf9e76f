// Data-model rules: references, wall sides and lengths, open floors and ceilings, object
// placement, monitors, doors, doorways, picture sizes, and motion that barely moves.
#include "zavtool/zone_check.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

#include "base/fixed.h"
#include "base/wrap.h"
#include "shell/engine.h"
#include "sim/behaviours.h"
#include "world/handlers.h"
#include "world/memory.h"
#include "world/messages.h"
#include "world/records.h"
#include "world/zone.h"
#include "zavtool/commands.h"
#include "zavtool/entry_name.h"
#include "zavtool/palette_file.h"
#include "zavtool/picture_file.h"
#include "zavtool/texture_file.h"
#include "zavtool/zone_rules.h"

namespace {

// A power of two has a single set bit, which v & (v - 1) clears: 64 & 63 is 0, while 96 & 95
// leaves 64. The v > 0 test comes first because 0 would pass the bit test.
bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// What a picture is drawn as, which decides the sizes it may have.
enum class Use { WALL, FLAT, SKY, SPRITE };

// The phrase finishes TextureName's message after "to be drawn as", so it carries its own article.
const char* UseName(Use u) {
    switch (u) {
        case Use::WALL: return "a wall";
        case Use::FLAT: return "a floor or ceiling";
        case Use::SKY: return "the sky";
        case Use::SPRITE: return "a sprite or overlay";
    }
    return "";
}

// Why a picture of this size cannot serve this use, or "".
std::string SizeProblem(const PicFile& p, Use use) {
    std::string size = std::to_string(p.width) + " x " + std::to_string(p.height) + " (heightShift " +
                       std::to_string(p.heightShift) + ")";
    // Empty pictures are turned away before the switch, so the cases can take both sides as
    // positive. The sprite case relies on this: a height of 0 would satisfy 2^heightShift >=
    // height.
    if (p.width <= 0 || p.height <= 0) return "is " + size + ", an empty picture";
    switch (use) {
        case Use::WALL:
            // The mask keeps the shift count within 0..15, because the shift is evaluated before
            // the range tests at the end of the condition. Those tests are still needed: a
            // heightShift of 16 masks to 0 and would match a height of 1. A height of 128 passes
            // with heightShift 7 and fails with 6, which gives 64.
            if (!IsPowerOfTwo(p.width) || !IsPowerOfTwo(p.height) || p.height > 256 ||
                (1 << (p.heightShift & 15)) != p.height || p.heightShift < 0 || p.heightShift > 8)
                return "is " + size +
                       "; wall pictures need a power-of-two width, a power-of-two height up to 256 and height = 2^heightShift";
            break;
        case Use::FLAT:
            // Here the range tests come before the shift, so it needs no mask. Equality with
            // 2^heightShift already makes the side a power of two of at most 256, e.g. 64 x 64
            // with heightShift 6.
            if (p.width != p.height || p.heightShift < 0 || p.heightShift > 8 || (1 << p.heightShift) != p.height)
                return "is " + size + "; floor and ceiling pictures are square with side 2^heightShift, at most 256";
            break;
        case Use::SKY:
            // Only the height is restricted; any positive width is accepted for the sky.
            if (p.height > 256 || !IsPowerOfTwo(p.height) || p.heightShift < 0 || p.heightShift > 8 ||
                (1 << p.heightShift) != p.height)
                return "is " + size +
                       "; the sky picture needs a power-of-two height up to 256 and height = 2^heightShift";
            break;
        case Use::SPRITE:
            // The height need not be a power of two, only fit under 2^heightShift: 100 rows pass
            // with heightShift 7 (128) and fail with 6 (64).
            if (p.height > 256 || p.heightShift < 0 || p.heightShift > 8 || (1 << p.heightShift) < p.height)
                return "is " + size + "; sprite and overlay pictures are at most 256 tall with 2^heightShift >= height";
            break;
    }
    return "";
}

// A see-through wall's middle picture, as the queue rule sees it.
struct SeeThroughSegment {
    double ax, ay, bx, by;
    std::size_t wall;
    bool operator<(const SeeThroughSegment& o) const {
        return std::tie(ax, ay, bx, by, wall) < std::tie(o.ax, o.ay, o.bx, o.by, o.wall);
    }
};

// The warning's text, or "" when no view can fill the queue; the scan of the segments
// alone (see SeeThroughStacks).
std::string SeeThroughScan(const std::vector<SeeThroughSegment>& see) {
    constexpr int QUEUE_COLUMNS = 1280, VIEW_COLUMNS = 320, STACK_LIMIT = QUEUE_COLUMNS / VIEW_COLUMNS;
    constexpr int GRID = 16, MARGIN = 256, DIRECTIONS = 64;
    constexpr double HALF_FIELD = 205.0 / 2048.0 * 2.0 * 3.14159265358979;  // the edge rays' angle
    if (see.size() < static_cast<std::size_t>(STACK_LIMIT) || see.size() > 200) return "";
    double x0 = see[0].ax, x1 = x0, y0 = see[0].ay, y1 = y0;
    for (const SeeThroughSegment& g : see)
        for (double x : {g.ax, g.bx}) x0 = std::min(x0, x), x1 = std::max(x1, x);
    for (const SeeThroughSegment& g : see)
        for (double y : {g.ay, g.by}) y0 = std::min(y0, y), y1 = std::max(y1, y);
    // The view's columns as angles off its heading: column c looks along the chord from
    // the left edge ray to the right one, at (c + 0.5) / 320 of the way.
    std::vector<double> offsets(VIEW_COLUMNS);
    for (int c = 0; c < VIEW_COLUMNS; ++c)
        offsets[static_cast<std::size_t>(c)] =
            std::atan((2.0 * (c + 0.5) / VIEW_COLUMNS - 1.0) * std::tan(HALF_FIELD));
    constexpr double TURN = 2.0 * 3.14159265358979;
    // Columns whose angle off the heading lies in [lo, hi] (lo <= hi, within -pi .. pi).
    auto columnsIn = [&](double lo, double hi) {
        return static_cast<int>(std::upper_bound(offsets.begin(), offsets.end(), hi) -
                                std::lower_bound(offsets.begin(), offsets.end(), lo));
    };
    struct Arc {
        double from, width;  // counter-clockwise from `from`, less than half a turn
    };
    std::vector<Arc> arcs(see.size());
    std::vector<std::pair<double, int>> ends;
    std::vector<std::pair<double, double>> hot;
    for (double ex = x0 - MARGIN; ex <= x1 + MARGIN; ex += GRID)
        for (double ey = y0 - MARGIN; ey <= y1 + MARGIN; ey += GRID) {
            // Each wall as the arc of directions from the eye that cross it, starting in
            // [0, 2 pi).
            for (std::size_t i = 0; i < see.size(); ++i) {
                const SeeThroughSegment& g = see[i];
                const double a = std::atan2(g.ay - ey, g.ax - ex), b = std::atan2(g.by - ey, g.bx - ex);
                double width = b - a;  // -2 pi .. 2 pi: the short way round
                if (width > TURN / 2) width -= TURN;
                if (width < -TURN / 2) width += TURN;
                double from = width >= 0 ? a : b;
                if (from < 0) from += TURN;
                arcs[i] = Arc{from, std::abs(width)};
            }
            // A view meets 1280 columns only where some direction crosses four walls or
            // more: the deepest stack of arcs, swept once around, bounds every view.
            ends.clear();
            int depth = 0, deepest = 0;
            for (const Arc& arc : arcs) {
                ends.push_back({arc.from, 1});
                double to = arc.from + arc.width;
                if (to >= TURN) {
                    to -= TURN;
                    ++depth;  // the arc holds angle 0
                }
                ends.push_back({to, -1});
            }
            std::sort(ends.begin(), ends.end(), [](const auto& p, const auto& q) {
                return p.first != q.first ? p.first < q.first : p.second > q.second;  // closed arcs
            });
            // The directions where four walls or more are crossed: a view's columns add up
            // to 1280 only if its field takes in some of them.
            hot.clear();
            deepest = depth;
            double hotFrom = 0;  // an arc over angle 0 makes it hot from the start
            for (const auto& [angle, step] : ends) {
                const int before = depth;
                depth += step;
                deepest = std::max(deepest, depth);
                if (before < STACK_LIMIT && depth >= STACK_LIMIT) hotFrom = angle;
                if (before >= STACK_LIMIT && depth < STACK_LIMIT) hot.push_back({hotFrom, angle});
            }
            if (depth >= STACK_LIMIT) hot.push_back({hotFrom, TURN});
            if (deepest < STACK_LIMIT) continue;
            for (int d = 0; d < DIRECTIONS; ++d) {
                const double heading = d * TURN / DIRECTIONS;
                bool inField = false;
                for (const auto& [from, to] : hot)
                    for (double shift : {-TURN, 0.0, TURN})
                        inField = inField || (from + shift <= heading + HALF_FIELD && to + shift >= heading - HALF_FIELD);
                if (!inField) continue;
                int queued = 0;
                for (const Arc& arc : arcs) {
                    // The arc from the heading, in [-pi, pi), and a turn lower where it
                    // runs past half a turn.
                    double from = arc.from - heading;
                    if (from < -TURN / 2) from += TURN;
                    if (from >= TURN / 2) from -= TURN;
                    for (double shift : {0.0, -TURN}) {
                        const double lo = std::max(from + shift, -HALF_FIELD - 1e-9),
                                     hi = std::min(from + shift + arc.width, HALF_FIELD + 1e-9);
                        if (lo <= hi) queued += columnsIn(lo, hi);
                    }
                }
                if (queued >= QUEUE_COLUMNS) {
                    return "see-through walls can fill the masked-column queue: looking from (" +
                           std::to_string(std::lround(ex)) + ", " + std::to_string(std::lround(ey)) +
                           "), a view can meet " + std::to_string(queued) +
                           " columns of them, and the queue holds 1280 (such a view makes room in it or grows it, "
                           "which slows the frame down)";
                }
            }
        }
    return "";
}

class ZoneChecker {
public:
    // The arguments are kept as references, not copied, so they must outlive the checker.
    // CheckZone builds it and runs it in one statement, which satisfies this.
    ZoneChecker(const std::string& entry, const ZoneFile& z, const ArchiveContents& archive, const HandlerNames& known,
                std::vector<Finding>& findings)
        : entry_(entry), z_(z), archive_(archive), handlers_(known), findings_(findings) {}
    void Run();

private:
    void Problem(const std::string& record, const std::string& text) {
        findings_.push_back({false, entry_, record, text});
    }
    void Refused(const std::string& record, const std::string& text) {
        findings_.push_back({false, entry_, record, text, true});
    }
    std::vector<std::string> EntryBases(const char* ext) const;
    void Warning(const std::string& record, const std::string& text) {
        findings_.push_back({true, entry_, record, text});
    }
    bool Index(std::int16_t i, std::size_t count) const { return i >= 0 && static_cast<std::size_t>(i) < count; }
    const ZonePoint& P(std::int16_t i) const { return z_.points[static_cast<std::size_t>(i)]; }
    void Reference(const std::string& record, const char* what, std::int16_t i, std::size_t count, bool optional);
    // `field` is the key a source writes it with ("middleTexture"): a source map may know
    // the line that named it.
    void TextureName(const std::string& record, const char* what, const char* field, const ZoneName& name, Use use);
    void Handler(const std::string& record, const ZoneName& name, char kind);
    void Monitor(const std::string& record, std::int16_t viewIndex);
    void Placement();
    void PartialOverlaps();
    void Masses();
    void TurnValues();
    void WideRegions();
    void TickEntries();
    void CeilingMonitor(const std::string& record, std::int16_t viewIndex);
    void SeeThroughStacks();
    void GlassBeside();

    const std::string& entry_;
    const ZoneFile& z_;
    const ArchiveContents& archive_;
    const HandlerNames& handlers_;
    std::vector<Finding>& findings_;
};

// Returns the entry names ending in ext with the ending removed, so ".TEX" turns SHOOT.TEX into
// SHOOT. The size test is strict, so an entry consisting of the extension alone gives no empty
// base. The lists serve as candidates for DidYouMean.
std::vector<std::string> ZoneChecker::EntryBases(const char* ext) const {
    std::vector<std::string> bases;
    const std::string e = ext;
    for (const auto& [name, bytes] : archive_.entries)
        if (name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0)
            bases.push_back(name.substr(0, name.size() - e.size()));
    return bases;
}

void ZoneChecker::Reference(const std::string& record, const char* what, std::int16_t i, std::size_t count,
                            bool optional) {
    if (optional && i < 0) return;
    if (!Index(i, count)) Refused(record, std::string(what) + " " + std::to_string(i) + " does not exist");
}

void ZoneChecker::TextureName(const std::string& record, const char* what, const char* field, const ZoneName& name,
                              Use use) {
    const std::size_t first = findings_.size();
    std::string n = name.text();
    if (n.size() >= 9) {
        Refused(record, std::string(what) + " name field holds no terminating zero");
        return;
    }
    if (n == "NO_NAME") return;
    std::vector<std::string> pictures;
    if (const Bytes* tex = archive_.Find(n + ".TEX")) {
        try {
            TexFile t = ReadTexFile(*tex, UpperCase(n) + ".TEX");
            for (const TexFrameSet& f : t.frameSets)
                for (const PictureName& p : f.pictures)
                    if (p.text() != "NO_NAME") pictures.push_back(p.text());
        } catch (const ToolError&) {
            return;  // reported with the texture entry
        }
    } else if (archive_.Find(n + ".PIC")) {
        pictures.push_back(n);
    } else {
        std::vector<std::string> known = EntryBases(".TEX"), pictureEntries = EntryBases(".PIC");
        known.insert(known.end(), pictureEntries.begin(), pictureEntries.end());
        Refused(record, std::string(what) + " \"" + n + "\" names no texture or picture (no " + n + ".TEX or " + n +
                            ".PIC)" + DidYouMean(n, known));
        findings_.back().field = field;
        return;
    }
    std::sort(pictures.begin(), pictures.end());
    pictures.erase(std::unique(pictures.begin(), pictures.end()), pictures.end());
    for (const std::string& p : pictures) {
        const Bytes* pic = archive_.Find(p + ".PIC");
        if (!pic) continue;  // reported with the texture entry
        try {
            std::string why = SizeProblem(ReadPicFile(*pic, p + ".PIC"), use);
            const std::string png = archive_.SourceOf(p + ".PIC");
            if (!why.empty())
                Problem(record, std::string(what) + " \"" + n + "\": picture " + p +
                                    (png.empty() ? "" : " (" + png + ")") + " " + why + " to be drawn as " +
                                    UseName(use));
        } catch (const ToolError&) {
            // reported with the picture entry
        }
    }
    for (std::size_t i = first; i < findings_.size(); ++i) findings_[i].field = field;
}

void ZoneChecker::Handler(const std::string& record, const ZoneName& name, char kind) {
    std::string n = name.text();
    if (n.size() >= 9) {
        Refused(record, "behaviour name field holds no terminating zero");
        return;
    }
    if (n == "NO_NAME") return;
    if (std::find(handlers_.begin(), handlers_.end(), n) == handlers_.end()) {
        Refused(record, "behaviour \"" + n + "\" is not registered" + DidYouMean(n, handlers_));
        return;
    }
    if (kind == 0) {
        Problem(record, "behaviour \"" + n + "\" needs a record; the zone's own behaviour has none");
    } else if (n[0] != kind) {
        static const std::map<char, const char*> kinds = {
            {'O', "an object"}, {'W', "a wall"}, {'R', "a region"}, {'V', "a view"}};
        auto it = kinds.find(n[0]);
        Problem(record, "behaviour \"" + n + "\" drives " +
                            (it != kinds.end() ? it->second : "another kind of record") + ", not " + kinds.at(kind));
    }
}

// A monitor shows a view rendered off screen, whose rows line up with a picture's columns.
void ZoneChecker::Monitor(const std::string& record, std::int16_t viewIndex) {
    if (!Index(viewIndex, z_.views.size())) {
        // The loader refuses the zone ("Bad format").
        Refused(record, "monitor view " + std::to_string(viewIndex) + " does not exist");
        return;
    }
    const ZoneView& v = z_.views[static_cast<std::size_t>(viewIndex)];
    std::string view = "monitor view " + std::to_string(viewIndex);
    if (v.screenX != -1 && v.screenY != -1) Problem(record, view + " is on screen (screenX or screenY must be -1)");
    if (v.width != 64 && v.width != 128 && v.width != 256)
        Problem(record, view + " is " + std::to_string(v.width) + " wide; a monitor view is 64, 128 or 256 wide");
    if (!IsPowerOfTwo(v.height))
        Problem(record, view + " is " + std::to_string(v.height) + " tall; it must be a power of two");
}

// Every object must lie in a region: the nearest wall crossed by a ray toward growing x,
// whose region on the ray's side spans the object's height, decides.
void ZoneChecker::Placement() {
    const Fixed limit = IntToFixed(1000);
    for (std::size_t i = 0; i < z_.objects.size(); ++i) {
        const ZoneObject& o = z_.objects[i];
        if (!Index(o.position, z_.points.size())) continue;
        const ZonePoint& p = z_.points[static_cast<std::size_t>(o.position)];
        const Fixed x = IntToFixed(p.x), y = IntToFixed(p.y), zz = IntToFixed(o.z);
        Fixed best = limit;
        bool found = false;
        for (const ZoneWall& w : z_.walls) {
            if ((w.flags & WALL_MOVABLE) && (o.flags & OBJ_IGNORE_MOVABLE)) continue;
            if (!Index(w.start, z_.points.size()) || !Index(w.end, z_.points.size()) ||
                !Index(w.front, z_.regions.size()))
                continue;
            const ZonePoint& s = z_.points[static_cast<std::size_t>(w.start)];
            const ZonePoint& e = z_.points[static_cast<std::size_t>(w.end)];
            Fixed ax = FixSub(IntToFixed(s.x), x), bx = FixSub(IntToFixed(e.x), x);
            if (ax < 0 && bx < 0) continue;
            Fixed ay = FixSub(IntToFixed(s.y), y), by = FixSub(IntToFixed(e.y), y);
            const ZoneRegion* side = nullptr;
            if (ay >= 0 && by < 0)
                side = &z_.regions[static_cast<std::size_t>(w.front)];
            else if (ay <= 0 && by > 0 && Index(w.back, z_.regions.size()))
                side = &z_.regions[static_cast<std::size_t>(w.back)];
            if (!side) continue;
            Fixed c = FixAdd(ax, FixMul(FixSub(bx, ax), FixDiv(FixSub(0, ay), FixSub(by, ay))));
            if (c > 0 && c < best && IntToFixed(side->floorHeight) <= zz && zz < IntToFixed(side->ceilingHeight)) {
                best = c;
                found = true;
            }
        }
        if (!found) {
            // The loader places every object, and stops at one outside every region.
            Finding f{false, entry_, "object " + std::to_string(i),
                      "at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") height " + std::to_string(o.z) +
                          " lies in no region",
                      true};
            f.placed = true;
            f.x = p.x;
            f.y = p.y;
            findings_.push_back(f);
        }
    }
}

// Two solid walls of different regions along the same line, overlapping over part of
// their length: usually a doorway whose corners are missing from one of the outlines.
void ZoneChecker::PartialOverlaps() {
    // wall is the index into the zone's wall list, needed because the list of segments leaves some
    // walls out. Coordinates are widened to 64 bits for the products below.
    struct Segment {
        std::size_t wall;
        std::int64_t ax, ay, bx, by;
    };
    std::vector<Segment> solid;
    for (std::size_t i = 0; i < z_.walls.size(); ++i) {
        const ZoneWall& w = z_.walls[i];
        // A negative back region is what makes a wall solid here; two-sided walls are not
        // compared.
        if (w.back >= 0 || !Index(w.start, z_.points.size()) || !Index(w.end, z_.points.size())) continue;
        const ZonePoint& a = P(w.start);
        const ZonePoint& b = P(w.end);
        // Bounds the arithmetic: differences stay within 65536 and each product within 2^32, far
        // inside 64 bits. Points beyond these limits are already reported by Run.
        if (std::abs(a.x) > 32768 || std::abs(a.y) > 32768 || std::abs(b.x) > 32768 || std::abs(b.y) > 32768) continue;
        // A wall of length 0 has no direction: dx and dy would both be 0, and the line test below
        // would accept any other wall.
        if (a.x == b.x && a.y == b.y) continue;
        solid.push_back({i, a.x, a.y, b.x, b.y});
    }
    for (std::size_t i = 0; i < solid.size(); ++i) {
        const Segment& s = solid[i];
        const std::int64_t dx = s.bx - s.ax, dy = s.by - s.ay, length2 = dx * dx + dy * dy;
        // Starting at i + 1 compares each pair once, so the warning is filed under the
        // lower-numbered wall.
        for (std::size_t j = i + 1; j < solid.size(); ++j) {
            const Segment& o = solid[j];
            if (z_.walls[s.wall].front == z_.walls[o.wall].front) continue;
            // Both cross products are 0 only when both ends of the other wall lie on this wall's
            // line. The test is exact in whole units, with no tolerance for nearly aligned walls.
            if (dx * (o.ay - s.ay) - dy * (o.ax - s.ax) != 0 || dx * (o.by - s.ay) - dy * (o.bx - s.ax) != 0) continue;
            // Walls with the same two corners, in either order, cover each other completely; that
            // is a matched pair and not a partial overlap.
            bool sameEnds = (o.ax == s.ax && o.ay == s.ay && o.bx == s.bx && o.by == s.by) ||
                            (o.ax == s.bx && o.ay == s.by && o.bx == s.ax && o.by == s.ay);
            if (sameEnds) continue;
            // Positions along the line are scaled by the wall's length, so this wall spans 0 to
            // length2. For (0,0)-(100,0) against (150,0)-(50,0), t0 is 15000, t1 is 5000 and
            // length2 is 10000, giving an overlap of 10000 - 5000 > 0 and a warning. A wall
            // starting at (100,0) gives 10000 - 10000 = 0: touching ends are not an overlap.
            std::int64_t t0 = (o.ax - s.ax) * dx + (o.ay - s.ay) * dy, t1 = (o.bx - s.ax) * dx + (o.by - s.ay) * dy;
            if (std::min(std::max(t0, t1), length2) - std::max(std::min(t0, t1), std::int64_t{0}) <= 0) continue;
            Warning("wall " + std::to_string(s.wall),
                    "overlaps wall " + std::to_string(o.wall) + " of region " + std::to_string(z_.walls[o.wall].front) +
                        " along part of its length without sharing its ends: a doorway "
                        "needs corners at its ends in both outlines");
        }
    }
}

// Pushes are shared in proportion to mass: a moving object and what it can push must not
// weigh 0 together.
void ZoneChecker::Masses() {
    // The same four behaviours count as moving in Run's acceleration check; a new moving behaviour
    // has to be added in both places.
    auto moves = [](const ZoneObject& o) {
        std::string h = o.handler.text();
        return h == "OPLAY" || h == "OWALK" || h == "OTWALK" || h == "OPROJ";
    };
    for (std::size_t i = 0; i < z_.objects.size(); ++i) {
        const ZoneObject& m = z_.objects[i];
        if (!moves(m)) continue;
        for (std::size_t j = 0; j < z_.objects.size(); ++j) {
            const ZoneObject& o = z_.objects[j];
            // The pushed object must be solid, and the two must agree on OBJ_IGNORE_MOVABLE: the
            // exclusive or leaves that bit set when only one of them has it.
            if (j == i || !(o.flags & OBJ_SOLID) || ((m.flags ^ o.flags) & OBJ_IGNORE_MOVABLE)) continue;
            if ((m.flags & OBJ_HIT_WALLS) && !(m.flags & OBJ_SOLID)) continue;  // never runs the object pass
            // Only the sum matters: an object of mass 0 is accepted as long as what it meets has
            // mass. The finding names the mover, so two movers that can push each other give two
            // findings.
            if (m.mass + o.mass == 0)
                Problem("object " + std::to_string(i),
                        "can push object " + std::to_string(j) + " but their masses add up to 0");
        }
        // Movable walls matter only to an object that hits walls and does not ignore movable ones;
        // for the others the wall loop is skipped.
        if (!(m.flags & OBJ_HIT_WALLS) || (m.flags & OBJ_IGNORE_MOVABLE)) continue;
        for (std::size_t w = 0; w < z_.walls.size(); ++w)
            if ((z_.walls[w].flags & WALL_MOVABLE) && z_.walls[w].mass + m.mass == 0)
                Problem("object " + std::to_string(i),
                        "can push movable wall " + std::to_string(w) + " but their masses add up to 0");
    }
}

// Turn rates and accelerations are stored in whole degrees a second and held as Fixed
// angles: beyond -5760 .. 5759 they do not fit and load saturated. The player's run key
// doubles its turn values; beyond half that range the doubling saturates, which matters
// for the limit, and for the acceleration only where the doubled limit is high.
void ZoneChecker::TurnValues() {
    // Compares the conversion's result with the same scaling done in 64 bits, where nothing
    // saturates. 5759 gives 5759 * 512 / 90 = 32762 in whole division, and times 65536 that fits
    // in 32 bits. 5760 gives 32768, which times 65536 is 2^31, one too many; -5760 gives exactly
    // -2^31 and still fits.
    auto fits = [](std::int32_t degrees) {
        return TurnFromDegrees(degrees) == std::int64_t{degrees} * 512 / 90 * 65536;
    };
    // Tests whether twice the converted angle still fits in 32 bits. 2879 converts to 16378 *
    // 65536 and doubles within range; 2880 converts to 16384 * 65536 and doubles to 2^31, which
    // does not fit.
    auto doubles = [](std::int32_t degrees) {
        const std::int64_t twice = std::int64_t{TurnFromDegrees(degrees)} * 2;
        return twice >= INT32_MIN && twice <= INT32_MAX;
    };
    const std::string range =
        "; turn values must lie within -5760 .. " + std::to_string(TURN_DEGREES_LIMIT) + " degrees a second";
    for (std::size_t i = 0; i < z_.objects.size(); ++i) {
        const ZoneObject& o = z_.objects[i];
        const std::string rec = "object " + std::to_string(i);
        const bool runs = o.handler.text() == "OPLAY";
        // Element 3 of the speed and acceleration arrays is the turn axis; Run lists the order as
        // forward, side, vertical, turn.
        for (const auto& [what, value] :
             {std::pair{"turn speed limit", o.maxSpeed.v[3]}, std::pair{"turn acceleration", o.accel.v[3]}}) {
            if (!fits(value))
                Problem(rec, std::string(what) + " " + std::to_string(value) +
                                 " degrees a second does not fit and loads as " +
                                 (value < 0 ? std::string("-5760") : std::to_string(TURN_DEGREES_LIMIT)) + range);
        }
        // What a saturated doubling changes: the run key's turn limit, always; its turn
        // acceleration only where running then takes more than a tenth of a second to reach
        // its doubled limit (180 and 4000 reach 360 in a sixteenth).
        const std::int32_t limit = std::abs(o.maxSpeed.v[3]), accel = std::abs(o.accel.v[3]);
        // Values that do not fit have been reported above, so the doubling is judged only for a
        // player whose two turn values both load as written.
        if (!runs || !fits(o.maxSpeed.v[3]) || !fits(o.accel.v[3])) continue;
        // The limit is tested first and at most one of the two warnings is given per player. The
        // acceleration branch asks whether reaching 2 * limit at 5759 takes over a tenth of a
        // second: a limit of 287 gives 5740 and passes, 288 gives 5760 and is warned about.
        if (!doubles(limit))
            Warning(rec,
                    "turn speed limit " + std::to_string(o.maxSpeed.v[3]) +
                        " degrees a second: the run key's doubling saturates at 5759 (it doubles values up to 2879)");
        else if (!doubles(accel) && std::int64_t{2 * limit} * 10 > TURN_DEGREES_LIMIT)
            Warning(rec,
                    "turn acceleration " + std::to_string(o.accel.v[3]) +
                        " degrees a second: the run key's doubling saturates at 5759, so running takes longer than "
                        "a tenth of a second to reach its turn limit of " +
                        std::to_string(2 * limit) + " (it doubles values up to 2879)");
    }
    // The zone's turn deceleration uses the same units and must fit too, but the run key's
    // doubling is not considered for it.
    const std::int16_t turn = z_.trailer.motion.v[3];
    if (!fits(turn))
        Problem("trailer", "turn deceleration " + std::to_string(turn) + " degrees a second does not fit" + range);
}

// The region search casts a ray toward growing x and gives up at 1000 units: in a region
// wider than that along x, a shot fired far from its east walls finds no region by the
// ray alone.
void ZoneChecker::WideRegions() {
    for (std::size_t r = 0; r < z_.regions.size(); ++r) {
        std::int64_t lo = 0, hi = 0;
        bool any = false;
        for (const ZoneWall& w : z_.walls) {
            // A wall belongs to the region's outline whether the region is on its front or its
            // back, so a region bounded only by other regions' walls is still measured.
            if (w.front != static_cast<std::int16_t>(r) && w.back != static_cast<std::int16_t>(r)) continue;
            for (std::int16_t p : {w.start, w.end}) {
                if (!Index(p, z_.points.size())) continue;
                const std::int64_t x = P(p).x;
                // The first usable point sets both ends; starting from 0 instead would stretch a
                // region that lies wholly to one side of the origin. A region with no usable wall
                // leaves any false and gives no warning.
                lo = any ? std::min(lo, x) : x;
                hi = any ? std::max(hi, x) : x;
                any = true;
            }
        }
        if (any && hi - lo > 1000)
            Warning("region " + std::to_string(r),
                    "is " + std::to_string(hi - lo) +
                        " units wide along x; the region search reaches 1000 (see the level guide)");
    }
}

// Every record bound to a behaviour that ticks takes one of the tick list's 2048 entries;
// each projectile in flight takes another.
void ZoneChecker::TickEntries() {
    std::size_t used = 0;
    // BehaviourTicks returns a bool, which adds 1 for a ticking record and 0 otherwise, NO_NAME
    // included.
    for (const ZoneObject& o : z_.objects) used += BehaviourTicks(o.handler.text());
    for (const ZoneWall& w : z_.walls) used += BehaviourTicks(w.handler.text());
    for (const ZoneRegion& g : z_.regions) used += BehaviourTicks(g.handler.text());
    for (const ZoneView& v : z_.views) used += BehaviourTicks(v.handler.text());
    constexpr std::size_t limit = 2048, spare = 64;
    // Compared as a sum because these are unsigned: limit - used would wrap once used passes 2048,
    // and the message guards its own subtraction for the same reason. With 1984 records ticking,
    // 64 entries remain and nothing is said; 1985 leaves 63 and warns.
    if (used + spare > limit)
        Warning("", std::to_string(used) + " records tick, leaving " +
                        std::to_string(used >= limit ? 0 : limit - used) + " of the tick list's " +
                        std::to_string(limit) + " entries free; shots need " + std::to_string(spare) +
                        " or more (a shot that finds none is lost)");
}

// A ceiling reads its picture as a square of 2^k by 2^k texels: a monitor view with fewer
// rows than columns would be read past its pixels, and the engine leaves the ceiling as it is.
void ZoneChecker::CeilingMonitor(const std::string& record, std::int16_t viewIndex) {
    // Monitor runs before this for the same view and has already reported a missing one.
    if (!Index(viewIndex, z_.views.size())) return;
    const ZoneView& v = z_.views[static_cast<std::size_t>(viewIndex)];
    if (v.height < v.width)
        Problem(record, "ceiling monitor view " + std::to_string(viewIndex) + " has fewer rows (" +
                            std::to_string(v.height) + ") than columns (" + std::to_string(v.width) +
                            "); a ceiling shows a square view");
}

// Every column of a see-through wall's middle picture in view waits in the masked-column
// queue, which holds 1280 columns: four such walls across a 320-column view fill it, and
// the game then has to make room in it (or grow it) in the middle of the view, which slows
// that frame down. The rule, which errs on the side of warning: from eye
// points on a 16-unit grid around the see-through walls, looking in 64 directions, each of
// the view's 320 column rays counts every see-through wall it crosses, however far and
// whether or not an opaque wall hides it; when the counts of one view add up to 1280 or more,
// the zone is warned about. (A zone where no straight line crosses four such walls cannot
// fill the queue and is not searched.) The count is taken by arcs: from each eye point a
// wall is the arc of directions that cross it, and a view meets as many of its columns as
// look along that arc; views that take in no direction crossing four walls are skipped.
void ZoneChecker::SeeThroughStacks() {
    std::vector<SeeThroughSegment> see;
    for (std::size_t i = 0; i < z_.walls.size(); ++i) {
        const ZoneWall& w = z_.walls[i];
        // Only a middle picture is queued: an open doorway without one queues nothing.
        if (!(w.flags & (WALL_MASKED | WALL_TRANSLUCENT)) || w.middleTexture.text() == "NO_NAME" ||
            !Index(w.start, z_.points.size()) || !Index(w.end, z_.points.size()))
            continue;
        see.push_back({double(P(w.start).x), double(P(w.start).y), double(P(w.end).x), double(P(w.end).y), i});
    }
    // The scan depends on these segments alone: a zone edited elsewhere (a live reload's
    // usual edit) takes the last verdict for the same segments.
    static std::mutex lock;
    static std::map<std::vector<SeeThroughSegment>, std::string> verdicts;
    std::string text;
    {
        std::lock_guard<std::mutex> held(lock);
        auto it = verdicts.find(see);
        if (it != verdicts.end()) {
            if (!it->second.empty()) Warning("", it->second);
            return;
        }
    }
    text = SeeThroughScan(see);
    {
        std::lock_guard<std::mutex> held(lock);
        if (verdicts.size() > 16) verdicts.clear();
        verdicts[see] = text;
    }
    if (!text.empty()) Warning("", text);
}

void ZoneChecker::GlassBeside() {
    auto ends = [&](const ZoneWall& w, std::int16_t p) { return w.start == p || w.end == p; };
    for (std::size_t i = 0; i < z_.walls.size(); ++i) {
        const ZoneWall& g = z_.walls[i];
        if (g.back < 0 || !(g.flags & WALL_NO_PASSAGE) || !(g.flags & (WALL_MASKED | WALL_TRANSLUCENT)) ||
            g.middleTexture.text() == "NO_NAME")
            continue;
        for (std::size_t j = 0; j < z_.walls.size(); ++j) {
            const ZoneWall& o = z_.walls[j];
            if (j == i || o.back < 0 || (o.flags & WALL_NO_PASSAGE)) continue;
            const bool samePair = (o.front == g.front && o.back == g.back) || (o.front == g.back && o.back == g.front);
            if (!samePair || !(ends(o, g.start) || ends(o, g.end))) continue;
            Warning("wall " + std::to_string(j),
                    "is an open doorway beside the see-through wall " + std::to_string(i) +
                        " between the same regions: the player walks round the glass (give this edge NO_PASSAGE, or "
                        "let only the glass's edge be shared)");
        }
    }
}

void ZoneChecker::Run() {
    const std::size_t nt = z_.tracks.size(), np = z_.points.size(), nr = z_.regions.size(), nw = z_.walls.size(),
                      no = z_.objects.size(), nv = z_.views.size();
    if (nw == 0) Problem("", "the zone has no walls");
    const ZoneTrailer& t = z_.trailer;

    for (std::size_t i = 0; i < np; ++i) {
        const ZonePoint& p = z_.points[i];
        std::string rec = "point " + std::to_string(i);
        Reference(rec, "track", p.track, nt, true);
        Reference(rec, "linked point", p.nextLinked, np, true);
        if (p.x < -32768 || p.x > 32767 || p.y < -32768 || p.y > 32767)
            Problem(rec,
                    "position (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") is outside -32768..32767");
        if (Index(p.track, nt)) {
            std::int16_t c = z_.tracks[static_cast<std::size_t>(p.track)].stepCount;
            if (c < 2 || c > 32)
                Refused(rec, "track " + std::to_string(p.track) + " has " + std::to_string(c) +
                                 " steps; a track has 2 to 32");
        }
    }

    for (std::size_t i = 0; i < nr; ++i) {
        const ZoneRegion& g = z_.regions[i];
        std::string rec = "region " + std::to_string(i);
        Reference(rec, "region below", g.below, nr, true);
        Reference(rec, "region above", g.above, nr, true);
        if ((g.flags & REGION_OPEN_FLOOR) && !Index(g.below, nr)) Refused(rec, "open floor with no region below");
        if ((g.flags & REGION_OPEN_CEILING) && !Index(g.above, nr)) Refused(rec, "open ceiling with no region above");
        TextureName(rec, "floor texture", "floorTexture", g.floorTexture, Use::FLAT);
        TextureName(rec, "ceiling texture", "ceilingTexture", g.ceilingTexture, Use::FLAT);
        Handler(rec, g.handler, 'R');
        if (g.handler.text() == "RCTXV") {
            Monitor(rec, g.handlerParam);
            CeilingMonitor(rec, g.handlerParam);
        }
    }

    for (std::size_t i = 0; i < nw; ++i) {
        const ZoneWall& w = z_.walls[i];
        std::string rec = "wall " + std::to_string(i);
        Reference(rec, "start point", w.start, np, false);
        Reference(rec, "end point", w.end, np, false);
        Reference(rec, "front region", w.front, nr, false);
        Reference(rec, "back region", w.back, nr, true);
        if (w.back < 0 && !(w.flags & WALL_NO_PASSAGE)) Refused(rec, "one-sided wall without NO_PASSAGE");
        if (Index(w.start, np) && Index(w.end, np)) {
            const ZonePoint& a = z_.points[static_cast<std::size_t>(w.start)];
            const ZonePoint& b = z_.points[static_cast<std::size_t>(w.end)];
            // The loader's whole-unit differences: 16 bits of the wrapped 32-bit difference.
            auto dx = static_cast<std::int16_t>(static_cast<std::uint32_t>(b.x) - static_cast<std::uint32_t>(a.x));
            auto dy = static_cast<std::int16_t>(static_cast<std::uint32_t>(b.y) - static_cast<std::uint32_t>(a.y));
            if (dx == 0 && dy == 0) Refused(rec, "wall of length 0");
        }
        if (w.back >= 0 && !(w.flags & (WALL_MASKED | WALL_TRANSLUCENT)) && w.middleTexture.text() == "NO_NAME")
            Problem(rec, "open doorway drawn opaque (neither MASKED nor TRANSLUCENT) with no middle texture");
        TextureName(rec, "upper texture", "upperTexture", w.upperTexture, Use::WALL);
        TextureName(rec, "middle texture", "middleTexture", w.middleTexture, Use::WALL);
        TextureName(rec, "lower texture", "lowerTexture", w.lowerTexture, Use::WALL);
        Handler(rec, w.handler, 'W');
        if (w.handler.text() == "WMTXV") Monitor(rec, w.handlerParam);
        if (w.handler.text() == "WTDOR2" && Index(w.start, np)) {
            // The door moves its start point and every point of its ring.
            std::set<std::int16_t> seen;
            for (std::int16_t p = w.start; Index(p, np) && seen.insert(p).second;
                 p = z_.points[static_cast<std::size_t>(p)].nextLinked)
                if (!Index(z_.points[static_cast<std::size_t>(p)].track, nt))
                    Refused(rec, "track door moves point " + std::to_string(p) + ", which has no track");
        }
    }

    for (std::size_t i = 0; i < no; ++i) {
        const ZoneObject& o = z_.objects[i];
        std::string rec = "object " + std::to_string(i);
        Reference(rec, "position point", o.position, np, false);
        TextureName(rec, "texture", "texture", o.texture, Use::SPRITE);
        Handler(rec, o.handler, 'O');
        std::string h = o.handler.text();
        bool moves = h == "OPLAY" || h == "OWALK" || h == "OTWALK" || h == "OPROJ";
        if (moves && !(o.flags & (OBJ_NO_MOTION | OBJ_NO_FRICTION))) {
            // Speeds below one frame's deceleration end each frame at zero.
            static const char* axes[4] = {"forward", "side", "vertical", "turn"};
            for (int a = 0; a < 4; ++a) {
                if (a == 2 && !(o.flags & OBJ_FLYING)) continue;  // gravity is not a brake
                int decel = a == 2 ? t.motion.v[a] >> 1 : t.motion.v[a];
                if (o.maxSpeed.v[a] != 0 && o.accel.v[a] < 2 * decel)
                    Warning(rec, std::string(axes[a]) + " acceleration " + std::to_string(o.accel.v[a]) +
                                     " is below twice the zone's deceleration " + std::to_string(decel) +
                                     ": it barely moves");
            }
        }
    }
    Placement();
    PartialOverlaps();
    Masses();
    TurnValues();
    WideRegions();
    TickEntries();
    SeeThroughStacks();
    GlassBeside();

    for (std::size_t i = 0; i < nv; ++i) {
        const ZoneView& v = z_.views[i];
        std::string rec = "view " + std::to_string(i);
        Reference(rec, "object", v.object, no, false);
        Handler(rec, v.handler, 'V');
        if (v.handler.text() == "VROT" && v.height < v.width)
            Refused(rec, "VROT view has fewer rows (" + std::to_string(v.height) + ") than columns (" +
                             std::to_string(v.width) + ")");
        if (v.width <= 0 || v.height <= 0)
            Refused(rec, "view of " + std::to_string(v.width) + " x " + std::to_string(v.height));
    }

    if (!Index(t.playerView, nv)) Refused("trailer", "player view " + std::to_string(t.playerView) + " does not exist");
    if (t.skyTexture.text() == "NO_NAME") Problem("trailer", "the zone has no sky texture");
    if (t.skyPeriod == 0) Problem("trailer", "sky period of 0 degrees");
    TextureName("trailer", "sky texture", "skyTexture", t.skyTexture, Use::SKY);
    TextureName("trailer", "backdrop texture", "backdropTexture", t.backdropTexture, Use::SPRITE);
    Handler("trailer", t.zoneHandler, 0);
    if (t.title.text().size() >= 24) Problem("trailer", "title field holds no terminating zero");
    std::string palette = t.palette.text();
    if (palette.size() >= 9) Problem("trailer", "palette name field holds no terminating zero");
    if (!archive_.Find(palette + ".PAL"))
        Refused("trailer", "palette \"" + palette + "\" has no entry " + palette + ".PAL" +
                               DidYouMean(palette, EntryBases(".PAL")));
}

}  // namespace

HandlerNames RegisteredHandlerNames() {
    HandlerNames names;
    std::optional<EngineScope> engine;  // the registry, when no engine is up to hold one
    if (world.handlers.count == 0) {
        EngineParts parts;
        parts.mathTables = MathTables::LEFT;
        parts.viewSystem = false;
        engine.emplace(std::move(parts));
    }
    for (std::int32_t i = 0; i < world.handlers.count; ++i) names.push_back(world.handlers.at<Handler>(i)->name);
    return names;
}

// Notes a source file only when the entry's present bytes match the recorded hash, so an entry
// replaced since then is not blamed on a file it no longer comes from. Must run before SourceOf
// can return anything for those entries.
void ArchiveContents::NoteSources(const ArchiveSourceMap& map) {
    for (const auto& [name, sources] : map)
        if (const Bytes* bytes = Find(name); bytes && EntryHash(*bytes) == sources.hash)
            sourceFiles[UpperCase(name)] = sources.file;
}

std::string ArchiveContents::SourceOf(const std::string& name) const {
    auto it = sourceFiles.find(UpperCase(name));
    return it == sourceFiles.end() ? "" : it->second;
}

bool BehaviourTicks(const std::string& name) {
    static const std::set<std::string> ticking = {"OPLAY", "OPROJ",  "OWALK", "OTWALK", "WTXVER",  "WTAGLI", "WANIM",
                                                  "WLEN",  "WTDOR2", "RANIM", "RFUP1",  "RTCDOR1", "RTDOR2",
                                                  "OPICK", "OSWALK", "REXIT", "RGATE"};
    return ticking.count(name) != 0;
}

// Raises the name to upper case before looking it up, so keys in entries must be upper case to be
// found. Returns null when there is no such entry; otherwise the pointer refers into the map and
// lasts as long as that entry.
const Bytes* ArchiveContents::Find(const std::string& name) const {
    auto it = entries.find(UpperCase(name));
    return it == entries.end() ? nullptr : &it->second;
}

void CheckZone(const std::string& entry, const ZoneFile& zone, const ArchiveContents& archive,
               const HandlerNames& known, std::vector<Finding>& findings) {
    ZoneChecker(entry, zone, archive, known, findings).Run();
    CheckRegionShapes(entry, zone, findings);
    CheckTriggers(entry, zone, findings);
    CheckGame(entry, zone, archive, findings);
}

// Checks the archive's entries on their own, apart from any zone. TextureName skips textures and
// pictures that cannot be read and missing pictures, counting on this function to report them, so
// a complete report needs both.
void CheckResources(const ArchiveContents& archive, std::vector<Finding>& findings) {
    auto problem = [&](const std::string& entry, const std::string& record, const std::string& text) {
        findings.push_back({false, entry, record, text});
    };
    for (const auto& [name, bytes] : archive.entries) {
        std::string ext = name.size() > 4 ? name.substr(name.size() - 4) : "";
        // The try block covers one entry, so an unreadable one becomes a finding and the loop goes
        // on to the next.
        try {
            if (ext == ".PIC") {
                // Reading is the whole check and the result is dropped: which sizes are allowed
                // depends on how a record uses the picture, and TextureName judges that.
                ReadPicFile(bytes, name);
            } else if (ext == ".PAL") {
                PalFile p = ReadPalFile(bytes, name);
                if (p.shades == 0) problem(name, "", "no shading maps per level");
                // Map numbers start at 0, so 32 maps allow 0 to 31.
                for (int k = 0; k < p.levels; ++k)
                    if (p.skyShade[static_cast<std::size_t>(k)] >= p.shades)
                        problem(name, "level " + std::to_string(k),
                                "sky map " + std::to_string(p.skyShade[static_cast<std::size_t>(k)]) +
                                    " is not one of the level's " + std::to_string(p.shades) + " maps");
            } else if (ext == ".TEX") {
                TexFile t = ReadTexFile(bytes, name);
                if (t.steps.empty()) problem(name, "", "a texture needs at least one step");
                for (std::size_t i = 0; i < t.steps.size(); ++i) {
                    if (t.steps[i].frameSet >= t.frameSets.size())
                        problem(name, "step " + std::to_string(i),
                                "frame set " + std::to_string(t.steps[i].frameSet) + " does not exist");
                    if (t.steps[i].next >= t.steps.size())
                        problem(name, "step " + std::to_string(i),
                                "next step " + std::to_string(t.steps[i].next) + " does not exist");
                }
                // Skipped when there are no steps: that is reported above, and all 16 actions
                // would only repeat it.
                for (int a = 0; a < 16; ++a)
                    if (!t.steps.empty() && t.actions[static_cast<std::size_t>(a)].firstStep >= t.steps.size())
                        problem(name, "action " + std::to_string(a),
                                "first step " + std::to_string(t.actions[static_cast<std::size_t>(a)].firstStep) +
                                    " does not exist");
                // A projectile is removed when its explosion (action 1) reaches a step that is
                // its own next; an explosion that never does keeps every shot in the world
                // until the masked-column queue overflows.
                if (name == "SHOOT.TEX" && !t.steps.empty() && t.actions[1].firstStep < t.steps.size()) {
                    // Follows next from the explosion's first step until a step names itself, a
                    // number is out of range or a step comes round again. 4, 5, 5 ends well on 5;
                    // 4, 5, 4 stops at the repeated 4, whose next is 5, and is reported. The set
                    // is what ends the walk in such a loop.
                    std::set<std::size_t> seen;
                    std::size_t at = t.actions[1].firstStep;
                    while (at < t.steps.size() && seen.insert(at).second && t.steps[at].next != at)
                        at = t.steps[at].next;
                    if (at >= t.steps.size() || t.steps[at].next != at)
                        problem(
                            name, "action 1",
                            "the explosion never reaches a step that names itself as next, so projectiles are never removed");
                }
                // A set, so a picture used in several frames is reported once per texture, in name
                // order.
                std::set<std::string> missing;
                bool unterminated = false;
                for (const TexFrameSet& f : t.frameSets)
                    for (const PictureName& p : f.pictures) {
                        // Picture names may have 9 characters, one more than the names in zone
                        // records. A name that fills its field is not looked up.
                        if (p.text().size() >= 10)
                            unterminated = true;
                        else if (p.text() != "NO_NAME" && !archive.Find(p.text() + ".PIC"))
                            missing.insert(p.text());
                    }
                if (unterminated) problem(name, "", "a picture name field holds no terminating zero");
                for (const std::string& m : missing)
                    problem(name, "", "picture \"" + m + "\" has no entry " + m + ".PIC");
            } else if (name == "MATH.DAT" && bytes.size() < 20480) {
                // Only too few bytes is a problem; a longer table file is accepted.
                problem(name, "", std::to_string(bytes.size()) + " bytes; the maths tables need 20480");
            }
        } catch (const ToolError& e) {
            std::string text = e.what();
            // The finding already carries the entry's name, so a leading "name: " is cut from the
            // reader's message to avoid showing it twice.
            if (text.rfind(name + ": ", 0) == 0) text = text.substr(name.size() + 2);
            problem(name, "", text);
        }
    }
    if (!archive.Find("MATH.DAT")) problem("MATH.DAT", "", "missing: the engine cannot start without its maths tables");
    // Bound by behaviours and keys on their own: missing ones are only warnings.
    for (const char* texture : {"SHOOT", "GUN", "HELP", "ZAV"})
        if (!archive.Find(std::string(texture) + ".TEX") && !archive.Find(std::string(texture) + ".PIC"))
            findings.push_back({true, texture, "",
                                std::string("missing: no ") + texture + ".TEX or " + texture +
                                    ".PIC for the behaviours that bind it"});
    // These are warnings like the textures above, so an archive without these zones is not counted
    // as having a problem.
    for (const char* zone : {"ZAV.ZON", "DOOR3.ZON"})
        if (!archive.Find(zone)) findings.push_back({true, zone, "", "missing: the zone keys switch to it"});
}
