// Sound sources (content/sounds/NAME.toml): one effect a file, its parameters as keys
// (sound/effect.h's table), built into the archive's NAME.SFX; and the zones' sound names
// checked against the effects an archive holds.
#pragma once
#include <string>
#include <vector>

#include "sound/effect.h"
#include "zavtool/zone_check.h"
#include "zavtool/zone_file.h"

// The effect a source describes; errors are ToolError(1) "path:line: message".
EffectParams BuildSoundSource(const std::string& text, const std::string& path);
// The effect names the archive holds (from its ".SFX" entries), lower case, in order.
std::vector<std::string> ArchiveEffectNames(const ArchiveContents& archive);
// The zone's sounds (its ".ZSN", when it has one): every name an effect of the archive,
// a move or ambient slot a looping effect, every record one the zone has.
void CheckZoneSounds(const std::string& zoneEntry, const ZoneFile& zone, const ArchiveContents& archive,
                     std::vector<Finding>& findings);
