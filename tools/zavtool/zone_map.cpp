// Drawing a zone from above: north (+y) up, the legend on the right.
#include "zavtool/zone_map.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>

#include "world/records.h"
#include "zavtool/map_canvas.h"
#include "zavtool/png_indexed.h"

namespace {

// Turns a zone into a PNG seen from above. Draw first measures the points and picks the scale,
// then sizes the canvas and paints in layers, later ones over earlier: floors, tracks, walls,
// tags, views, objects, labels, legend and last the problems of check. The painting goes through X
// and Y, which depend on the bounds and scale set at the start of Draw, so no layer may be painted
// before them. Records whose references point outside their tables are skipped, so a damaged zone
// still gives a picture.
constexpr int MARGIN = 24;
constexpr int LEGEND_WIDTH = 250;
constexpr double TARGET_SIZE = 900;

const Rgb BACKGROUND{16, 16, 20}, LOW_FLOOR{40, 52, 76}, HIGH_FLOOR{150, 172, 205};
const Rgb SOLID{255, 255, 255}, TWO_SIDED{140, 140, 140}, MASKED{235, 225, 120}, TRANSLUCENT{0, 220, 230},
    MOVABLE{255, 140, 0}, OBJECT{80, 220, 80}, PLAYER{255, 220, 0}, VIEW{235, 90, 235}, TRACK{120, 180, 255},
    TAG{255, 110, 110}, TEXT{220, 220, 220}, PROBLEM{255, 40, 40};

struct Style {
    Rgb colour;
    int thickness;
    int dash;
};

// The order of the tests is the priority: a movable wall is orange even when it is one-sided, and
// translucent wins over masked. A masked wall without a middle texture has nothing to show in its
// opening and falls through to the plain two-sided style.
Style WallStyle(const ZoneWall& w) {
    if (w.flags & WALL_MOVABLE) return {MOVABLE, 2, 0};
    if (w.back < 0) return {SOLID, 2, 0};
    if (w.flags & WALL_TRANSLUCENT) return {TRANSLUCENT, 2, 0};
    if ((w.flags & WALL_MASKED) && w.middleTexture.text() != "NO_NAME") return {MASKED, 2, 4};
    return {TWO_SIDED, 1, 0};
}

// Blends each channel in a straight line, t = 0 giving a and t = 1 giving b, with the fraction cut
// off. Halfway between LOW_FLOOR and HIGH_FLOOR the blue is 76 + 129 * 0.5 = 140.5, stored as 140.
Rgb Mix(Rgb a, Rgb b, double t) {
    return {static_cast<int>(a.r + (b.r - a.r) * t), static_cast<int>(a.g + (b.g - a.g) * t),
            static_cast<int>(a.b + (b.b - a.b) * t)};
}

class ZoneMap {
public:
    ZoneMap(const ZoneFile& z, bool labels, const MapNotes& notes) : z_(z), labels_(labels), notes_(notes) {}
    Bytes Draw();

private:
    bool ValidPoint(std::int16_t i) const { return i >= 0 && static_cast<std::size_t>(i) < z_.points.size(); }
    bool ValidRegion(std::int16_t i) const { return i >= 0 && static_cast<std::size_t>(i) < z_.regions.size(); }
    // The back region is not tested, since -1 there is normal for a one-sided wall; code that
    // indexes with w.back must check it itself, as FillRegions does.
    bool ValidWall(const ZoneWall& w) const { return ValidPoint(w.start) && ValidPoint(w.end) && ValidRegion(w.front); }
    double X(double x) const { return MARGIN + (x - minX_) * scale_; }
    // Flips the axis, because image rows grow downward: maxY_ lands on row MARGIN and smaller y
    // lower down.
    double Y(double y) const { return MARGIN + (maxY_ - y) * scale_; }
    const ZonePoint& P(std::int16_t i) const { return z_.points[static_cast<std::size_t>(i)]; }
    Rgb FloorColour(const ZoneRegion& g) const {
        // When all floors have the same height the range is zero, so the middle colour is used
        // instead of dividing by it.
        double t = maxFloor_ > minFloor_ ? (g.floorHeight - minFloor_) / double(maxFloor_ - minFloor_) : 0.5;
        return Mix(LOW_FLOOR, HIGH_FLOOR, t);
    }
    void FillRegions(MapCanvas& c);
    void Legend(MapCanvas& c, int x0);
    // The record's name from the source, or its short index ("R12").
    std::string Label(const char* kind, char prefix, std::size_t i) const {
        // Names are keyed by kind and index, such as "region 12", the same form the problems'
        // records have. An empty name counts as none and gives "R12".
        auto it = notes_.names.find(std::string(kind) + " " + std::to_string(i));
        return it != notes_.names.end() && !it->second.empty() ? it->second : prefix + std::to_string(i);
    }
    // Where a region's label goes: the middle of its walls' ends (false when it has none).
    bool RegionMiddle(std::size_t r, double& x, double& y) const;
    void DrawProblems(MapCanvas& c, int listTop);
    static std::vector<std::string> Wrapped(const std::string& text, std::size_t width);

    // Held by reference, as the notes are: both must outlive this object.
    const ZoneFile& z_;
    bool labels_;
    const MapNotes& notes_;
    // These bounds stay in force for a zone without points, which then draws as an empty map one
    // unit wide.
    double minX_ = 0, maxX_ = 1, minY_ = 0, maxY_ = 1, scale_ = 1;
    int minFloor_ = 0, maxFloor_ = 0;
};

// Each row: the walls crossing it, sorted; a pixel takes the region that the next crossing
// to its right faces it with (as the engine's region search decides).
void ZoneMap::FillRegions(MapCanvas& c) {
    int mapHeight = static_cast<int>((maxY_ - minY_) * scale_) + 2 * MARGIN;
    for (int py = 0; py < mapHeight; ++py) {
        // The inverse of Y, taken at the pixel's centre. With maxY_ 100 and scale 1, row 24
        // samples y = 99.5.
        double y = maxY_ - (py + 0.5 - MARGIN) / scale_;
        std::vector<std::pair<double, int>> crossings;  // x, region facing -x (or -1)
        for (const ZoneWall& w : z_.walls) {
            if (!ValidWall(w)) continue;
            double ay = P(w.start).y - y, by = P(w.end).y - y;
            int region;
            // A wall's front lies to the right of its direction, so a wall running south faces
            // west with its front and one running north with its back. The start may lie on the
            // row but the end may not, so where a chain of walls passes through a corner on the
            // row only one of them counts. A level wall matches neither test, which also keeps ay
            // - by below from being zero.
            if (ay >= 0 && by < 0)
                region = w.front;
            else if (ay <= 0 && by > 0)
                region = ValidRegion(w.back) ? w.back : -1;
            else
                continue;
            double ax = P(w.start).x, bx = P(w.end).x;
            // Where the wall meets the row, in proportion to the height passed. From (0, 10) to
            // (10, -30) at y = 0: ay is 10, by is -30, and x = 0 + 10 * 10 / 40 = 2.5.
            crossings.push_back({ax + (bx - ax) * ay / (ay - by), region});
        }
        std::sort(crossings.begin(), crossings.end());
        // Crossings are sorted and px only grows, so one index sweeps the row once without going
        // back.
        std::size_t next = 0;
        int mapWidth = static_cast<int>((maxX_ - minX_) * scale_) + 2 * MARGIN;
        for (int px = 0; px < mapWidth; ++px) {
            double x = minX_ + (px + 0.5 - MARGIN) / scale_;
            while (next < crossings.size() && crossings[next].first <= x) ++next;
            // Right of the last crossing no wall faces the pixel, so the rest of the row keeps the
            // background.
            if (next == crossings.size()) break;
            int region = crossings[next].second;
            if (region >= 0) c.Pixel(px, py, FloorColour(z_.regions[static_cast<std::size_t>(region)]));
        }
    }
}

void ZoneMap::Legend(MapCanvas& c, int x0) {
    int y = MARGIN;
    std::string title = z_.trailer.title.text();
    c.Text(x0, y, title.empty() ? "(untitled zone)" : title, TEXT);
    y += 18;
    c.Text(x0, y, std::to_string(z_.regions.size()) + " regions " + std::to_string(z_.walls.size()) + " walls", TEXT,
           1);
    y += 8;
    c.Text(x0, y, std::to_string(z_.objects.size()) + " objects " + std::to_string(z_.views.size()) + " views", TEXT,
           1);
    y += 16;
    struct Item {
        Style style;
        const char* label;
    };
    // The samples repeat the thickness and dash that WallStyle and Draw use; a change there must
    // be made here too, or the legend no longer matches the map.
    const Item items[] = {{{SOLID, 2, 0}, "solid wall"}, {{TWO_SIDED, 1, 0}, "two-sided (open)"},
                          {{MASKED, 2, 4}, "masked"},    {{TRANSLUCENT, 2, 0}, "translucent"},
                          {{MOVABLE, 2, 0}, "movable"},  {{TRACK, 1, 2}, "track"},
                          {{VIEW, 1, 0}, "view"},        {{TAG, 1, 0}, "tag (T + number)"}};
    for (const Item& item : items) {
        c.Line(x0, y + 5, x0 + 30, y + 5, item.style.colour, item.style.thickness, item.style.dash);
        c.Text(x0 + 40, y, item.label, TEXT);
        y += 18;
    }
    c.Circle(x0 + 15, y + 5, 5, OBJECT);
    c.Line(x0 + 15, y + 5, x0 + 27, y + 5, OBJECT);
    c.Text(x0 + 40, y, "object, heading", TEXT);
    y += 18;
    c.Circle(x0 + 15, y + 5, 5, PLAYER);
    c.Text(x0 + 40, y, "player (OPLAY)", TEXT);
    y += 26;
    c.Text(x0, y, "floor height", TEXT);
    y += 16;
    // Divided by 179, not 180, so that the last of the 180 columns has exactly the highest floor's
    // colour.
    for (int i = 0; i < 180; ++i) c.Fill(x0 + i, y, x0 + i + 1, y + 12, Mix(LOW_FLOOR, HIGH_FLOOR, i / 179.0));
    y += 16;
    c.Text(x0, y, std::to_string(minFloor_), TEXT);
    std::string high = std::to_string(maxFloor_);
    // Moved left by its own width so that the number ends where the bar ends.
    c.Text(x0 + 180 - MapCanvas::TextWidth(high), y, high, TEXT);
    y += 18;
    c.Text(x0, y, "north (+y) is up", TEXT, 1);
    y += 8;
    // Units per pixel is the inverse of the scale, cut to five characters: scale 4 gives "0.250".
    c.Text(x0, y, "1 pixel = " + std::to_string(1.0 / scale_).substr(0, 5) + " units", TEXT, 1);
}

bool ZoneMap::RegionMiddle(std::size_t r, double& x, double& y) const {
    double sx = 0, sy = 0;
    int n = 0;
    for (const ZoneWall& w : z_.walls) {
        // A back of -1 becomes the largest size_t in the cast and so matches no region; the front
        // is already known to be non-negative from ValidWall.
        if (!ValidWall(w) || (static_cast<std::size_t>(w.front) != r && static_cast<std::size_t>(w.back) != r))
            continue;
        // Summed in canvas pixels, not zone units, so callers must not pass the result through X
        // and Y again. As a mean of wall ends it can fall outside a region that is bent, such as
        // an L shape.
        sx += X(P(w.start).x) + X(P(w.end).x);
        sy += Y(P(w.start).y) + Y(P(w.end).y);
        n += 2;
    }
    if (!n) return false;
    x = sx / n;
    y = sy / n;
    return true;
}

std::vector<std::string> ZoneMap::Wrapped(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    std::string rest = text;
    while (rest.size() > width) {
        std::size_t cut = rest.rfind(' ', width);
        if (cut == std::string::npos || cut == 0) cut = width;
        lines.push_back(rest.substr(0, cut));
        rest = rest.substr(cut + (rest[cut] == ' ' ? 1 : 0));
        rest.insert(0, "  ");
    }
    lines.push_back(rest);
    return lines;
}

// Each problem: its record drawn over in red (a wall, a region's walls, an object's or a
// point's place), a red ring at its own place where it has one, its number beside them,
// and its line in the list under the map.
void ZoneMap::DrawProblems(MapCanvas& c, int listTop) {
    if (notes_.problems.empty()) return;
    // Gives the index in a record such as "wall 7", or -1 when the record is of another kind, has
    // no readable number or lies outside the table. The callers below can therefore try each kind
    // in turn.
    auto index = [](const std::string& record, const char* kind, std::size_t count) -> long {
        const std::string prefix = std::string(kind) + " ";
        if (record.rfind(prefix, 0) != 0) return -1;
        // std::stol throws on text without a number and on one too large for a long; both count as
        // no match.
        try {
            const long i = std::stol(record.substr(prefix.size()));
            return i >= 0 && static_cast<std::size_t>(i) < count ? i : -1;
        } catch (const std::exception&) {
            return -1;
        }
    };
    // Takes canvas coordinates. The two circles one pixel apart make a thicker ring.
    auto mark = [&](double x, double y, const std::string& number) {
        c.Circle(x, y, 7, PROBLEM);
        c.Circle(x, y, 8, PROBLEM);
        c.Text(static_cast<int>(x) + 10, static_cast<int>(y) - 5, number, PROBLEM);
    };
    // One number a text: the records of one finding share it.
    std::vector<std::size_t> listed;
    std::map<std::string, std::size_t> numbers;
    for (std::size_t n = 0; n < notes_.problems.size(); ++n) {
        const MapProblem& p = notes_.problems[n];
        // emplace keeps an existing entry, so a repeated text gets its old number back. Texts A,
        // B, A are numbered 1, 2, 1, and listed holds the problems 0 and 1.
        auto [it, fresh] = numbers.emplace(p.text, listed.size() + 1);
        if (fresh) listed.push_back(n);
        const std::string number = std::to_string(it->second);
        if (long w = index(p.record, "wall", z_.walls.size()); w >= 0 && ValidWall(z_.walls[w])) {
            const ZoneWall& wall = z_.walls[static_cast<std::size_t>(w)];
            const double ax = X(P(wall.start).x), ay = Y(P(wall.start).y), bx = X(P(wall.end).x),
                         by = Y(P(wall.end).y);
            c.Line(ax, ay, bx, by, PROBLEM, 3);
            // A placed problem gets its number at its own ring further down, so it is left out
            // here; the region, object and point cases do the same.
            if (!p.placed) c.Text(static_cast<int>((ax + bx) / 2) + 4, static_cast<int>((ay + by) / 2) + 4, number,
                                  PROBLEM);
        }
        // A region has no outline of its own, so the walls that have it on either side are drawn
        // over instead.
        if (long r = index(p.record, "region", z_.regions.size()); r >= 0) {
            for (const ZoneWall& w : z_.walls)
                if (ValidWall(w) && (w.front == r || w.back == r))
                    c.Line(X(P(w.start).x), Y(P(w.start).y), X(P(w.end).x), Y(P(w.end).y), PROBLEM, 2);
            double mx, my;
            if (!p.placed && RegionMiddle(static_cast<std::size_t>(r), mx, my)) {
                c.Text(static_cast<int>(mx) - 6, static_cast<int>(my) - 18, number + " " + Label("region", 'R', r),
                       PROBLEM);
                }
        }
        if (long o = index(p.record, "object", z_.objects.size());
            o >= 0 && ValidPoint(z_.objects[static_cast<std::size_t>(o)].position) && !p.placed) {
            const ZonePoint& at = P(z_.objects[static_cast<std::size_t>(o)].position);
            mark(X(at.x), Y(at.y), number + " " + Label("object", 'O', o));
        }
        if (long q = index(p.record, "point", z_.points.size()); q >= 0 && !p.placed) {
            const ZonePoint& at = P(static_cast<std::int16_t>(q));
            mark(X(at.x), Y(at.y), number + " " + Label("point", 'P', q));
        }
        // Does not depend on the record, so a placed problem is ringed even when its record
        // matches none of the kinds above. A problem with neither a place nor a matching record
        // appears only in the list.
        if (p.placed) {
            mark(X(p.x), Y(p.y), number);
        }
    }
    // Must stay the same formula as listColumns in Draw, which reserves the list's height;
    // narrower lines here would wrap into more rows than were counted.
    const std::size_t columns = static_cast<std::size_t>(std::max(40, (c.width() - 2 * MARGIN) / 4));
    int y = listTop + 8;
    c.Text(MARGIN, y, std::to_string(listed.size()) + " finding(s) of check", PROBLEM, 1);
    y += 12;
    for (std::size_t k = 0; k < listed.size(); ++k) {
        const MapProblem& p = notes_.problems[listed[k]];
        for (const std::string& line : Wrapped(std::to_string(k + 1) + " " + p.text, columns)) {
            c.Text(MARGIN, y, line, p.warning ? Rgb{255, 150, 120} : PROBLEM, 1);
            y += 8;
        }
    }
}

Bytes ZoneMap::Draw() {
    bool any = false;
    for (const ZonePoint& p : z_.points) {
        // The first point replaces the default bounds; otherwise a zone far from the origin would
        // be stretched to include it.
        if (!any) {
            minX_ = maxX_ = p.x;
            minY_ = maxY_ = p.y;
            any = true;
        }
        minX_ = std::min<double>(minX_, p.x);
        maxX_ = std::max<double>(maxX_, p.x);
        minY_ = std::min<double>(minY_, p.y);
        maxY_ = std::max<double>(maxY_, p.y);
    }
    // At least 1, so that a zone whose points all coincide does not divide by zero in the scale.
    double extent = std::max({maxX_ - minX_, maxY_ - minY_, 1.0});
    // An extent of 4500 units gives scale 0.2; one of 100 would give 9 and is held at 4, a map 400
    // pixels across plus margins.
    scale_ = std::min(TARGET_SIZE / extent, 4.0);  // never larger than about 900 pixels
    if (!z_.regions.empty()) {
        // Starts from a real height, not 0, so that a zone with floors from 200 to 300 uses the
        // full colour range.
        minFloor_ = maxFloor_ = z_.regions[0].floorHeight;
        for (const ZoneRegion& g : z_.regions) {
            minFloor_ = std::min<int>(minFloor_, g.floorHeight);
            maxFloor_ = std::max<int>(maxFloor_, g.floorHeight);
        }
    }
    int mapWidth = static_cast<int>((maxX_ - minX_) * scale_) + 2 * MARGIN;
    int mapHeight = static_cast<int>((maxY_ - minY_) * scale_) + 2 * MARGIN;
    // The problems' list under the map, one line of small text each (wrapped).
    const std::size_t listColumns = static_cast<std::size_t>(std::max(40, (mapWidth + LEGEND_WIDTH - 2 * MARGIN) / 4));
    // Counts every problem, while DrawProblems lists each distinct text once, so the reserved
    // height is enough and may leave some rows empty.
    int listLines = 0;
    for (std::size_t i = 0; i < notes_.problems.size(); ++i)
        listLines += static_cast<int>(
            Wrapped(std::to_string(i + 1) + " " + notes_.problems[i].text, listColumns).size());
    // The legend's last line starts at row 312, so 420 rows hold it even beside a small map.
    const int listTop = std::max(mapHeight, 420);
    const int listHeight = notes_.problems.empty() ? 0 : 16 + 8 * listLines + MARGIN;
    MapCanvas c(mapWidth + LEGEND_WIDTH, listTop + listHeight, BACKGROUND);
    FillRegions(c);

    // Tracks under the walls they move.
    for (const ZonePoint& p : z_.points) {
        // A point without a track has -1 here.
        if (p.track < 0 || static_cast<std::size_t>(p.track) >= z_.tracks.size()) continue;
        const ZoneTrack& t = z_.tracks[static_cast<std::size_t>(p.track)];
        // A negative stored count gives no steps.
        int steps = std::clamp<int>(t.stepCount, 0, 32);
        double lastX = X(p.x), lastY = Y(p.y);
        for (int s = 0; s < steps; ++s) {
            // Each step is an offset from the point's own place, not from the step before: offsets
            // 10 and 20 are drawn 10 and 20 units away, not 10 and 30. lastX and lastY only join
            // the marks.
            double x = X(p.x + t.stepDx[s]), y = Y(p.y + t.stepDy[s]);
            c.Line(lastX, lastY, x, y, TRACK, 1, 2);
            c.Fill(static_cast<int>(x) - 1, static_cast<int>(y) - 1, static_cast<int>(x) + 2, static_cast<int>(y) + 2,
                   TRACK);
            lastX = x;
            lastY = y;
        }
    }
    for (const ZoneWall& w : z_.walls) {
        if (!ValidWall(w)) continue;
        Style s = WallStyle(w);
        c.Line(X(P(w.start).x), Y(P(w.start).y), X(P(w.end).x), Y(P(w.end).y), s.colour, s.thickness, s.dash);
    }
    // A second pass over the walls, so that no wall line drawn later crosses a tag.
    for (const ZoneWall& w : z_.walls) {
        if (!ValidWall(w) || w.tag < 0) continue;
        double mx = (X(P(w.start).x) + X(P(w.end).x)) / 2, my = (Y(P(w.start).y) + Y(P(w.end).y)) / 2;
        c.Text(static_cast<int>(mx) + 3, static_cast<int>(my) + 3, std::string("T") + std::to_string(w.tag), TAG);
    }
    if (labels_) {
        const Rgb label{255, 255, 160};
        for (std::size_t i = 0; i < z_.walls.size(); ++i) {
            const ZoneWall& w = z_.walls[i];
            if (!ValidWall(w)) continue;
            double mx = (X(P(w.start).x) + X(P(w.end).x)) / 2, my = (Y(P(w.start).y) + Y(P(w.end).y)) / 2;
            c.Text(static_cast<int>(mx) - 3, static_cast<int>(my) - 8, std::to_string(i), label, 1);
        }
    }
    // Region tags (and names) at the middle of the region's wall ends.
    for (std::size_t r = 0; r < z_.regions.size(); ++r) {
        if (z_.regions[r].tag < 0 && !labels_) continue;
        double mx, my;
        if (!RegionMiddle(r, mx, my)) continue;
        if (z_.regions[r].tag >= 0)
            c.Text(static_cast<int>(mx) - 6, static_cast<int>(my) - 5,
                   std::string("T") + std::to_string(z_.regions[r].tag), TAG);
        if (labels_) c.Text(static_cast<int>(mx) - 6, static_cast<int>(my) + 7, Label("region", 'R', r), TEXT);
    }
    for (const ZoneView& v : z_.views) {
        if (v.object < 0 || static_cast<std::size_t>(v.object) >= z_.objects.size()) continue;
        const ZoneObject& o = z_.objects[static_cast<std::size_t>(v.object)];
        if (!ValidPoint(o.position)) continue;
        double x = X(P(o.position).x), y = Y(P(o.position).y);
        for (double side : {-36.0, 36.0}) {
            // Angles run counterclockwise from east; the sine is subtracted because rows grow
            // downward. A heading of 90 with no offset gives rays at 54 and 126 degrees, a wedge
            // opening north. The rays are 26 pixels long at any scale, so they show direction and
            // not range.
            double a = (o.angle + v.angleOffset + side) * 3.14159265358979 / 180;
            c.Line(x, y, x + 26 * std::cos(a), y - 26 * std::sin(a), VIEW);
        }
    }
    for (const ZoneObject& o : z_.objects) {
        if (!ValidPoint(o.position)) continue;
        double x = X(P(o.position).x), y = Y(P(o.position).y);
        // The radius is to scale, but never under 3 pixels, so that objects stay visible on a
        // large map.
        double r = std::max(3.0, o.radius * scale_);
        Rgb colour = o.handler.text() == "OPLAY" ? PLAYER : OBJECT;
        c.Circle(x, y, r, colour);
        // The heading line reaches past the circle: 8 pixels for a radius of 3, 10 for a radius of
        // 5.
        double a = o.angle * 3.14159265358979 / 180, reach = std::max(8.0, 2 * r);
        c.Line(x, y, x + reach * std::cos(a), y - reach * std::sin(a), colour);
        if (o.tag >= 0)
            c.Text(static_cast<int>(x + r) + 2, static_cast<int>(y - r) - 10, std::string("T") + std::to_string(o.tag),
                   TAG);
        if (labels_) {
            // The index comes from the element's address, so the loop must keep iterating by
            // reference; a copy would give a meaningless difference.
            const std::size_t i = static_cast<std::size_t>(&o - z_.objects.data());
            c.Text(static_cast<int>(x + r) + 2, static_cast<int>(y + r) + 2, Label("object", 'O', i), OBJECT, 1);
        }
    }
    // Point indices beside the points, as check names them ("point 12" is P12).
    if (labels_)
        for (std::size_t i = 0; i < z_.points.size(); ++i) {
            // An index of 32768 turns negative in the cast and is skipped, as records can only
            // name points by a 16-bit index.
            if (!ValidPoint(static_cast<std::int16_t>(i))) continue;
            c.Text(static_cast<int>(X(P(static_cast<std::int16_t>(i)).x)) + 2,
                   static_cast<int>(Y(P(static_cast<std::int16_t>(i)).y)) + 2, Label("point", 'P', i),
                   Rgb{170, 200, 255}, 1);
        }
    Legend(c, mapWidth + 10);
    // Drawn last, so that the red marks lie over labels and objects.
    DrawProblems(c, listTop);
    return WriteRgbPng(c.width(), c.height(), c.rgb());
}

}  // namespace

// The temporary ZoneMap lives until the end of this expression, so the references it holds stay
// valid while it draws. Returns the PNG's bytes; writing them is left to the caller.
Bytes DrawZoneMap(const ZoneFile& zone, bool labels, const MapNotes& notes) {
    return ZoneMap(zone, labels, notes).Draw();
}
