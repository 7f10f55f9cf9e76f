// The game's behaviours: a zone's goal is every pickup ("OPICK") collected, so a gate
// ("RGATE") or an exit that waits for the goal ("REXIT" without its "always" bit) in a zone
// without pickups never opens; an exit leads to a numbered zone, which the archive must hold,
// or (destination 0) to the finish of the game.
// A pickup must be SOLID to be touched at all.
#include <string>

#include "sim/behaviour_blocks.h"
#include "world/zone.h"
#include "zavtool/zone_rules.h"

void CheckGame(const std::string& entry, const ZoneFile& z, const ArchiveContents& archive,
               std::vector<Finding>& findings) {
    bool pickups = false;
    for (std::size_t i = 0; i < z.objects.size(); ++i) {
        const ZoneObject& o = z.objects[i];
        if (o.handler.text() != "OPICK") continue;
        pickups = true;
        if (!(o.flags & OBJ_SOLID))
            findings.push_back({false, entry, "object " + std::to_string(i),
                                "pickup (\"OPICK\") without SOLID: nothing touches it, it is never collected"});
    }
    for (std::size_t i = 0; i < z.regions.size(); ++i) {
        const ZoneRegion& g = z.regions[i];
        const std::string h = g.handler.text();
        const std::string record = "region " + std::to_string(i);
        if (h == "RGATE") {
            if (!pickups)
                findings.push_back({false, entry, record,
                                    "gate (\"RGATE\") in a zone without pickups (\"OPICK\"): its goal is never met "
                                    "and it never opens"});
            if (g.handlerParam <= 0)
                findings.push_back({false, entry, record,
                                    "gate (\"RGATE\") with speed " + std::to_string(g.handlerParam) +
                                        " (handlerParam, units a second): it never opens"});
        } else if (h == "REXIT") {
            Region r{};
            r.handlerParam = g.handlerParam;
            const ExitBlock exit{r};
            if (!exit.Always() && !pickups)
                findings.push_back({false, entry, record,
                                    "exit (\"REXIT\") waits for the goal in a zone without pickups (\"OPICK\"): "
                                    "it never leads anywhere (add 256 to handlerParam for an exit that is always "
                                    "open)"});
            const char* to = NumberedZoneEntry(exit.Destination());
            if (exit.Destination() == 0) {
                // The finish of the game: no zone to load.
            } else if (!to)
                findings.push_back({false, entry, record,
                                    "exit (\"REXIT\") leads to zone " + std::to_string(exit.Destination()) +
                                        ", which is none of the numbered zones (1 to " +
                                        std::to_string(NUMBERED_ZONES) + ", or 0 for the finish)"});
            else if (!archive.Find(to))
                findings.push_back({false, entry, record,
                                    "exit (\"REXIT\") leads to \"" + std::string(to) + "\", which the archive lacks"});
        }
    }
}
