// The shape of regions, from their walls: a region lies on the right of each wall it
// fronts and on the left of each wall it backs, so its walls, turned that way, must
// run around it in closed rings; no place lies inside two regions that share heights;
// no two walls of one region lie on the same edge.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "zavtool/zone_rules.h"

namespace {

struct Edge {
    std::size_t wall;
    double ax, ay, bx, by;  // turned so that the region is on the right
};

class Shapes {
public:
    Shapes(const std::string& entry, const ZoneFile& z, std::vector<Finding>& findings)
        : entry_(entry), z_(z), findings_(findings) {
        edges_.resize(z.regions.size());
        for (std::size_t i = 0; i < z.walls.size(); ++i) {
            const ZoneWall& w = z.walls[i];
            if (!PointIndex(w.start) || !PointIndex(w.end)) continue;
            const ZonePoint& s = z.points[static_cast<std::size_t>(w.start)];
            const ZonePoint& e = z.points[static_cast<std::size_t>(w.end)];
            if (s.x == e.x && s.y == e.y) continue;  // reported as a wall of length 0
            if (RegionIndex(w.front))
                edges_[static_cast<std::size_t>(w.front)].push_back(
                    {i, double(s.x), double(s.y), double(e.x), double(e.y)});
            if (RegionIndex(w.back) && w.back != w.front)
                edges_[static_cast<std::size_t>(w.back)].push_back(
                    {i, double(e.x), double(e.y), double(s.x), double(s.y)});
        }
    }
    void Closure();
    void SameEdge();
    void Overlaps();

private:
    bool PointIndex(std::int16_t i) const { return i >= 0 && static_cast<std::size_t>(i) < z_.points.size(); }
    bool RegionIndex(std::int16_t i) const { return i >= 0 && static_cast<std::size_t>(i) < z_.regions.size(); }
    // Inside region r by its own walls: the nearest of them that a ray toward growing x
    // crosses has r on the side the ray comes from.
    bool Inside(std::size_t r, double x, double y) const;
    // A place just inside region r, off the middle of its edge e.
    static void Probe(const Edge& e, double& x, double& y) {
        const double dx = e.bx - e.ax, dy = e.by - e.ay, length = std::sqrt(dx * dx + dy * dy);
        x = (e.ax + e.bx) / 2 + dy / length * 0.75 + 0.0137;
        y = (e.ay + e.by) / 2 - dx / length * 0.75 + 0.0291;
    }
    // Whether every place just inside o's walls lies inside r too: o is drawn inside r.
    bool Within(std::size_t o, std::size_t r) const {
        for (const Edge& e : edges_[o]) {
            double x, y;
            Probe(e, x, y);
            if (!Inside(r, x, y)) return false;
        }
        return !edges_[o].empty();
    }
    // A wall that lies on the same edge as an earlier wall of one of its regions: reported
    // once, as that, and left out of the rings (where it would break one as well).
    std::set<std::size_t> duplicates_;

    const std::string& entry_;
    const ZoneFile& z_;
    std::vector<Finding>& findings_;
    std::vector<std::vector<Edge>> edges_;  // per region
};

void Shapes::Closure() {
    for (std::size_t r = 0; r < edges_.size(); ++r) {
        if (edges_[r].empty()) continue;
        // Every corner must end as many of the region's walls as it starts.
        std::map<std::pair<double, double>, int> balance;
        for (const Edge& e : edges_[r]) {
            if (duplicates_.count(e.wall)) continue;
            balance[{e.ax, e.ay}] += 1;
            balance[{e.bx, e.by}] -= 1;
        }
        std::vector<std::string> open;
        std::pair<double, double> first{0, 0};
        for (const auto& [at, b] : balance)
            if (b != 0) {
                if (open.empty()) first = at;
                // Appended piece by piece: GCC 12 misreads "(" + std::string as an overlapping copy.
                std::string point = "(";
                point += std::to_string(long(at.first));
                point += ", ";
                point += std::to_string(long(at.second));
                point += ")";
                open.push_back(point);
            }
        if (open.empty()) continue;
        std::string text = "its walls do not close around it: the ring breaks at ";
        for (std::size_t i = 0; i < open.size() && i < 4; ++i) text += (i ? ", " : "") + open[i];
        if (open.size() > 4) text += ", ...";
        Finding f{false, entry_, "region " + std::to_string(r), text};
        f.placed = true;
        f.x = long(first.first);
        f.y = long(first.second);
        findings_.push_back(f);
    }
}

void Shapes::SameEdge() {
    std::map<std::pair<std::pair<long, long>, std::pair<long, long>>, std::size_t> seen;
    for (std::size_t i = 0; i < z_.walls.size(); ++i) {
        const ZoneWall& w = z_.walls[i];
        if (!PointIndex(w.start) || !PointIndex(w.end)) continue;
        const ZonePoint& s = z_.points[static_cast<std::size_t>(w.start)];
        const ZonePoint& e = z_.points[static_cast<std::size_t>(w.end)];
        std::pair<long, long> a{s.x, s.y}, b{e.x, e.y};
        if (a == b) continue;
        auto key = std::make_pair(std::min(a, b), std::max(a, b));
        auto [it, fresh] = seen.emplace(key, i);
        if (fresh) continue;
        const ZoneWall& o = z_.walls[it->second];
        // Walls of stacked regions (a hole and the room under it) may share an edge.
        const bool shared =
            w.front == o.front || w.front == o.back || (w.back >= 0 && (w.back == o.front || w.back == o.back));
        if (shared) duplicates_.insert(i);
        if (shared)
            findings_.push_back(
                {false, entry_, "wall " + std::to_string(i),
                 "lies on the same edge as wall " + std::to_string(it->second) + " of the same region"});
    }
}

bool Shapes::Inside(std::size_t r, double x, double y) const {
    double best = 1e18;
    bool inside = false;
    for (const Edge& e : edges_[r]) {
        if ((e.ay > y) == (e.by > y)) continue;  // does not straddle the ray's line
        const double cx = e.ax + (y - e.ay) * (e.bx - e.ax) / (e.by - e.ay);
        if (cx <= x || cx >= best) continue;
        best = cx;
        // The region is on the right of a → b: going down (a above b), right is toward -x,
        // the side the ray comes from.
        inside = e.ay > e.by;
    }
    return inside;
}

void Shapes::Overlaps() {
    const std::size_t n = edges_.size();
    // Each wall's probe is tested against every region's walls: bounded, so that a huge
    // zone is checked in reasonable time (and says what it left out).
    constexpr std::uint64_t PROBE_LIMIT = 400000000;
    std::uint64_t sides = 0;
    for (const std::vector<Edge>& e : edges_) sides += e.size();
    if (sides * sides > PROBE_LIMIT) {
        findings_.push_back({true, entry_, "", "too many walls to look for regions that overlap"});
        return;
    }
    std::set<std::pair<std::size_t, std::size_t>> reported;
    for (std::size_t r = 0; r < n; ++r) {
        const ZoneRegion& g = z_.regions[r];
        for (const Edge& e : edges_[r]) {
            // A place just inside r, off the middle of each of its walls.
            double x, y;
            Probe(e, x, y);
            if (!Inside(r, x, y)) continue;
            for (std::size_t o = 0; o < n; ++o) {
                if (o == r || edges_[o].empty()) continue;
                const ZoneRegion& h = z_.regions[o];
                // Regions over one another (heights apart, or a closed door's slab) do not overlap.
                if (std::max(g.floorHeight, h.floorHeight) >= std::min(g.ceilingHeight, h.ceilingHeight)) continue;
                if (!Inside(o, x, y)) continue;
                auto pair = std::minmax(r, o);
                if (!reported.insert(pair).second) continue;
                std::string text = "overlaps region " + std::to_string(pair.second) + " near (" +
                                   std::to_string(long(x)) + ", " + std::to_string(long(y)) +
                                   "): a place lies inside both at the same height";
                // A room drawn inside a room: the outer region's walls run around the
                // outside only, so the inner one lies on its floor as well.
                const bool firstInside = Within(pair.first, pair.second), secondInside = Within(pair.second, pair.first);
                if (firstInside != secondInside) {
                    const std::size_t inner = firstInside ? pair.first : pair.second;
                    const std::size_t outer = firstInside ? pair.second : pair.first;
                    text += "; region " + std::to_string(inner) + " is drawn inside region " + std::to_string(outer) +
                            ": give the inner room no outline and write its walls as [[wall]] tables with front = "
                            "the outer region and back = the inner one (the level guide's \"A room inside a room\")";
                }
                Finding f{false, entry_, "region " + std::to_string(pair.first), text};
                f.placed = true;
                f.x = long(x);
                f.y = long(y);
                findings_.push_back(f);
            }
        }
    }
}

}  // namespace

void CheckRegionShapes(const std::string& entry, const ZoneFile& zone, std::vector<Finding>& findings) {
    Shapes shapes(entry, zone, findings);
    shapes.SameEdge();
    shapes.Closure();
    shapes.Overlaps();
}
