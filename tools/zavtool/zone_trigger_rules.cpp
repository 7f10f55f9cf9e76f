// Triggers: a trigger panel ("WTAGLI") sends its tag when touched; "OTWALK", "WTDOR2",
// "RTCDOR1" and "RTDOR2" answer it. Doors and the lift move at handlerParam units a second.
#include <map>
#include <set>

#include "zavtool/zone_rules.h"

namespace {

// Exact, case-sensitive match. Both passes of CheckTriggers rely on it, so a name added here
// counts as an answer to panels and must itself have a tag that some panel sends.
bool Answers(const std::string& handler) {
    return handler == "OTWALK" || handler == "WTDOR2" || handler == "RTCDOR1" || handler == "RTDOR2";
}

// Common form of objects, walls and regions, so that a panel of one kind can be matched with an
// answer of another; record is the label findings carry, such as "wall 7".
struct Tagged {
    std::string record;
    std::string handler;
    std::int16_t tag;
};

}  // namespace

// Only appends to findings, in the order objects, walls, regions, then the speed findings.
void CheckTriggers(const std::string& entry, const ZoneFile& z, std::vector<Finding>& findings) {
    std::vector<Tagged> all;
    for (std::size_t i = 0; i < z.objects.size(); ++i)
        all.push_back({"object " + std::to_string(i), z.objects[i].handler.text(), z.objects[i].tag});
    for (std::size_t i = 0; i < z.walls.size(); ++i)
        all.push_back({"wall " + std::to_string(i), z.walls[i].handler.text(), z.walls[i].tag});
    for (std::size_t i = 0; i < z.regions.size(); ++i)
        all.push_back({"region " + std::to_string(i), z.regions[i].handler.text(), z.regions[i].tag});

    // Both sets must be complete before any record is judged, since partners may come in either
    // order: object 0 may answer tag 7 that wall 4 sends.
    std::set<std::int16_t> sent, answered;
    for (const Tagged& t : all) {
        // A negative tag means none; 0 is an ordinary tag.
        if (t.tag < 0) continue;
        if (t.handler == "WTAGLI") sent.insert(t.tag);
        if (Answers(t.handler)) answered.insert(t.tag);
    }
    for (const Tagged& t : all) {
        if (Answers(t.handler)) {
            if (t.tag < 0)
                findings.push_back({false, entry, t.record,
                                    "\"" + t.handler + "\" waits for a trigger but has no tag: it never starts"});
            else if (!sent.count(t.tag))
                findings.push_back({false, entry, t.record,
                                    "\"" + t.handler + "\" answers tag " + std::to_string(t.tag) +
                                        ", which no trigger panel (\"WTAGLI\") sends: it never starts"});
        } else if (t.handler == "WTAGLI") {
            if (t.tag < 0)
                findings.push_back(
                    {true, entry, t.record, "trigger panel without a tag: touching it triggers nothing"});
            else if (!answered.count(t.tag))
                findings.push_back({true, entry, t.record,
                                    "trigger panel sends tag " + std::to_string(t.tag) + ", which nothing answers"});
        }
    }

    // Independent of the tag checks: an "RTDOR2" region with tag -1 and speed 0 gets two findings.
    // "RFUP1" is checked only here, and a negative speed is not reported.
    for (std::size_t i = 0; i < z.regions.size(); ++i) {
        const std::string h = z.regions[i].handler.text();
        if ((h == "RFUP1" || h == "RTCDOR1" || h == "RTDOR2") && z.regions[i].handlerParam == 0)
            findings.push_back({false, entry, "region " + std::to_string(i),
                                "\"" + h + "\" with speed 0 (handlerParam, units a second): it never moves"});
    }
}
