// Drawing a zone from above: north (+y) up, the legend on the right.
#include "zavtool/zone_map.h"

#include <algorithm>
#include <cmath>

#include "world/records.h"
#include "zavtool/map_canvas.h"
#include "zavtool/png_indexed.h"

namespace {

// Draws a zone as a PNG seen from above. Draw first derives the bounds, scale and floor range from
// the zone; the coordinate, colour, filling and legend helpers depend on these being set. It then
// paints in layers, later ones over earlier: floors, tracks, walls, tags and labels, views,
// objects, point numbers and the legend. Records with unusable indices are left out of the
// picture.
constexpr int MARGIN = 24;
constexpr int LEGEND_WIDTH = 250;
constexpr double TARGET_SIZE = 900;

const Rgb BACKGROUND{16, 16, 20}, LOW_FLOOR{40, 52, 76}, HIGH_FLOOR{150, 172, 205};
const Rgb SOLID{255, 255, 255}, TWO_SIDED{140, 140, 140}, MASKED{235, 225, 120}, TRANSLUCENT{0, 220, 230},
    MOVABLE{255, 140, 0}, OBJECT{80, 220, 80}, PLAYER{255, 220, 0}, VIEW{235, 90, 235}, TRACK{120, 180, 255},
    TAG{255, 110, 110}, TEXT{220, 220, 220};

struct Style {
    Rgb colour;
    int thickness;
    int dash;
};

// The first match wins, so a movable wall with no region behind it is orange, not white. A masked
// wall whose middle texture is NO_NAME is drawn like an open two-sided one.
Style WallStyle(const ZoneWall& w) {
    if (w.flags & WALL_MOVABLE) return {MOVABLE, 2, 0};
    if (w.back < 0) return {SOLID, 2, 0};
    if (w.flags & WALL_TRANSLUCENT) return {TRANSLUCENT, 2, 0};
    if ((w.flags & WALL_MASKED) && w.middleTexture.text() != "NO_NAME") return {MASKED, 2, 4};
    return {TWO_SIDED, 1, 0};
}

Rgb Mix(Rgb a, Rgb b, double t) {
    return {static_cast<int>(a.r + (b.r - a.r) * t), static_cast<int>(a.g + (b.g - a.g) * t),
            static_cast<int>(a.b + (b.b - a.b) * t)};
}

class ZoneMap {
public:
    ZoneMap(const ZoneFile& z, bool labels) : z_(z), labels_(labels) {}
    Bytes Draw();

private:
    bool ValidPoint(std::int16_t i) const { return i >= 0 && static_cast<std::size_t>(i) < z_.points.size(); }
    bool ValidRegion(std::int16_t i) const { return i >= 0 && static_cast<std::size_t>(i) < z_.regions.size(); }
    // The back region is not tested here, since -1 is a normal value for a wall with nothing
    // behind it; code that uses back must allow for that.
    bool ValidWall(const ZoneWall& w) const { return ValidPoint(w.start) && ValidPoint(w.end) && ValidRegion(w.front); }
    double X(double x) const { return MARGIN + (x - minX_) * scale_; }
    // Picture rows count downwards while y grows north, so the highest point lands on row 24, just
    // inside the margin.
    double Y(double y) const { return MARGIN + (maxY_ - y) * scale_; }
    const ZonePoint& P(std::int16_t i) const { return z_.points[static_cast<std::size_t>(i)]; }
    Rgb FloorColour(const ZoneRegion& g) const {
        // When the floors share one height the range is zero; 0.5 avoids the division and gives
        // the middle colour.
        double t = maxFloor_ > minFloor_ ? (g.floorHeight - minFloor_) / double(maxFloor_ - minFloor_) : 0.5;
        return Mix(LOW_FLOOR, HIGH_FLOOR, t);
    }
    void FillRegions(MapCanvas& c);
    void Legend(MapCanvas& c, int x0);

    const ZoneFile& z_;
    bool labels_;
    // These bounds serve a zone without points: a 1 by 1 square at scale 4, so a map 4 + 48 = 52
    // pixels wide.
    double minX_ = 0, maxX_ = 1, minY_ = 0, maxY_ = 1, scale_ = 1;
    int minFloor_ = 0, maxFloor_ = 0;
};

// Each row: the walls crossing it, sorted; a pixel takes the region that the next crossing
// to its right faces it with (as the engine's region search decides).
void ZoneMap::FillRegions(MapCanvas& c) {
    int mapHeight = static_cast<int>((maxY_ - minY_) * scale_) + 2 * MARGIN;
    for (int py = 0; py < mapHeight; ++py) {
        double y = maxY_ - (py + 0.5 - MARGIN) / scale_;
        std::vector<std::pair<double, int>> crossings;  // x, region facing -x (or -1)
        for (const ZoneWall& w : z_.walls) {
            if (!ValidWall(w)) continue;
            double ay = P(w.start).y - y, by = P(w.end).y - y;
            int region;
            // A wall running down the map has its front towards -x: from (0, 10) to (0, 0), front
            // is the side where x is below 0. A wall counts at its start but not at its end, so a
            // corner where one wall ends and the next starts is not counted twice. Level walls
            // match neither test, which keeps ay - by from being zero.
            if (ay >= 0 && by < 0)
                region = w.front;
            else if (ay <= 0 && by > 0)
                region = ValidRegion(w.back) ? w.back : -1;
            else
                continue;
            double ax = P(w.start).x, bx = P(w.end).x;
            // For a wall from (0, 10) to (20, -10) at y = 0, ay is 10 and by is -10, so x = 0 + 20
            // * 10 / 20 = 10.
            crossings.push_back({ax + (bx - ax) * ay / (ay - by), region});
        }
        std::sort(crossings.begin(), crossings.end());
        std::size_t next = 0;
        int mapWidth = static_cast<int>((maxX_ - minX_) * scale_) + 2 * MARGIN;
        for (int px = 0; px < mapWidth; ++px) {
            double x = minX_ + (px + 0.5 - MARGIN) / scale_;
            while (next < crossings.size() && crossings[next].first <= x) ++next;
            // With no crossing left to the right, the rest of the row is outside the zone and
            // keeps the background.
            if (next == crossings.size()) break;
            int region = crossings[next].second;
            if (region >= 0) c.Pixel(px, py, FloorColour(z_.regions[static_cast<std::size_t>(region)]));
        }
    }
}

// y moves down as a cursor, and the last line starts at 312, within the 420-pixel minimum height
// that Draw gives the canvas. A longer legend may need that minimum raised.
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
    // The thickness and dash numbers repeat those in WallStyle and Draw, so change them together.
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
    // Dividing by 179 gives the last of the 180 columns exactly the colour of the highest floor.
    for (int i = 0; i < 180; ++i) c.Fill(x0 + i, y, x0 + i + 1, y + 12, Mix(LOW_FLOOR, HIGH_FLOOR, i / 179.0));
    y += 16;
    c.Text(x0, y, std::to_string(minFloor_), TEXT);
    std::string high = std::to_string(maxFloor_);
    c.Text(x0 + 180 - MapCanvas::TextWidth(high), y, high, TEXT);
    y += 18;
    c.Text(x0, y, "north (+y) is up", TEXT, 1);
    y += 8;
    c.Text(x0, y, "1 pixel = " + std::to_string(1.0 / scale_).substr(0, 5) + " units", TEXT, 1);
}

Bytes ZoneMap::Draw() {
    bool any = false;
    for (const ZonePoint& p : z_.points) {
        // The first point replaces the default bounds; otherwise a zone lying between 5000 and
        // 6000 would have its map stretched back to 0.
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
    double extent = std::max({maxX_ - minX_, maxY_ - minY_, 1.0});
    // An extent of 3600 gives scale 0.25; an extent of 100 would give 9 and is held to 4, so 400
    // pixels.
    scale_ = std::min(TARGET_SIZE / extent, 4.0);  // never larger than about 900 pixels
    if (!z_.regions.empty()) {
        minFloor_ = maxFloor_ = z_.regions[0].floorHeight;
        for (const ZoneRegion& g : z_.regions) {
            minFloor_ = std::min<int>(minFloor_, g.floorHeight);
            maxFloor_ = std::max<int>(maxFloor_, g.floorHeight);
        }
    }
    int mapWidth = static_cast<int>((maxX_ - minX_) * scale_) + 2 * MARGIN;
    int mapHeight = static_cast<int>((maxY_ - minY_) * scale_) + 2 * MARGIN;
    MapCanvas c(mapWidth + LEGEND_WIDTH, std::max(mapHeight, 420), BACKGROUND);
    FillRegions(c);

    // Tracks under the walls they move.
    for (const ZonePoint& p : z_.points) {
        if (p.track < 0 || static_cast<std::size_t>(p.track) >= z_.tracks.size()) continue;
        const ZoneTrack& t = z_.tracks[static_cast<std::size_t>(p.track)];
        // The stored count is not checked on reading, so it is limited here before it indexes the
        // step arrays.
        int steps = std::clamp<int>(t.stepCount, 0, 32);
        double lastX = X(p.x), lastY = Y(p.y);
        for (int s = 0; s < steps; ++s) {
            // Steps are offsets from the point itself, not from the previous step: with dx 10 then
            // 20, a point at x = 100 goes to 110, then 120.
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
    // Region tags (and indices) at the middle of the region's wall ends.
    for (std::size_t r = 0; r < z_.regions.size(); ++r) {
        if (z_.regions[r].tag < 0 && !labels_) continue;
        double sx = 0, sy = 0;
        int n = 0;
        for (const ZoneWall& w : z_.walls) {
            // A back of -1 becomes a huge unsigned number in this comparison, so it matches no
            // region.
            if (!ValidWall(w) || (static_cast<std::size_t>(w.front) != r && static_cast<std::size_t>(w.back) != r))
                continue;
            // Both ends of each wall are added, so n grows by 2. For a square with x from 0 to 10
            // in pixels, four walls give sx = 40 and n = 8, so the label sits at 5. A region
            // without walls has no such middle and is skipped.
            sx += X(P(w.start).x) + X(P(w.end).x);
            sy += Y(P(w.start).y) + Y(P(w.end).y);
            n += 2;
        }
        if (!n) continue;
        if (z_.regions[r].tag >= 0)
            c.Text(static_cast<int>(sx / n) - 6, static_cast<int>(sy / n) - 5,
                   std::string("T") + std::to_string(z_.regions[r].tag), TAG);
        if (labels_)
            c.Text(static_cast<int>(sx / n) - 6, static_cast<int>(sy / n) + 7, std::string("R") + std::to_string(r),
                   TEXT);
    }
    for (const ZoneView& v : z_.views) {
        if (v.object < 0 || static_cast<std::size_t>(v.object) >= z_.objects.size()) continue;
        const ZoneObject& o = z_.objects[static_cast<std::size_t>(v.object)];
        if (!ValidPoint(o.position)) continue;
        double x = X(P(o.position).x), y = Y(P(o.position).y);
        // The two lines open 36 degrees to either side of the view's heading and stay 26 pixels
        // long at any scale.
        for (double side : {-36.0, 36.0}) {
            double a = (o.angle + v.angleOffset + side) * 3.14159265358979 / 180;
            // The sine is subtracted because rows count downwards: 0 degrees points right and 90
            // points up.
            c.Line(x, y, x + 26 * std::cos(a), y - 26 * std::sin(a), VIEW);
        }
    }
    for (const ZoneObject& o : z_.objects) {
        if (!ValidPoint(o.position)) continue;
        double x = X(P(o.position).x), y = Y(P(o.position).y);
        // Small objects stay visible: a radius of 16 at scale 0.1 would be 1.6 pixels and is
        // raised to 3.
        double r = std::max(3.0, o.radius * scale_);
        Rgb colour = o.handler.text() == "OPLAY" ? PLAYER : OBJECT;
        c.Circle(x, y, r, colour);
        double a = o.angle * 3.14159265358979 / 180, reach = std::max(8.0, 2 * r);
        c.Line(x, y, x + reach * std::cos(a), y - reach * std::sin(a), colour);
        if (o.tag >= 0)
            c.Text(static_cast<int>(x + r) + 2, static_cast<int>(y - r) - 10, std::string("T") + std::to_string(o.tag),
                   TAG);
        if (labels_) {
            // The index comes from the element's address, so o must stay a reference into the
            // vector, not a copy.
            const std::size_t i = static_cast<std::size_t>(&o - z_.objects.data());
            c.Text(static_cast<int>(x + r) + 2, static_cast<int>(y + r) + 2, std::string("O") + std::to_string(i),
                   OBJECT, 1);
        }
    }
    // Point indices beside the points, as check names them ("point 12" is P12).
    if (labels_)
        for (std::size_t i = 0; i < z_.points.size(); ++i) {
            // An index such as 40000 turns negative in 16 bits; ValidPoint then refuses it before
            // P is called.
            if (!ValidPoint(static_cast<std::int16_t>(i))) continue;
            c.Text(static_cast<int>(X(P(static_cast<std::int16_t>(i)).x)) + 2,
                   static_cast<int>(Y(P(static_cast<std::int16_t>(i)).y)) + 2, std::string("P") + std::to_string(i),
                   Rgb{170, 200, 255}, 1);
        }
    Legend(c, mapWidth + 10);
    return WriteRgbPng(c.width(), c.height(), c.rgb());
}

}  // namespace

// The ZoneMap holds the zone by reference and lives only for this call.
Bytes DrawZoneMap(const ZoneFile& zone, bool labels) { return ZoneMap(zone, labels).Draw(); }
