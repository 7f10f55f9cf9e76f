// zavtool's zone file reader and dump: any bytes are read or refused with status 1, and the
// dump of a valid zone it reads builds back to the same bytes. A name field without its
// terminating zero makes a zone invalid (`zavtool check` reports it): no source can say it,
// so such zones are read but not dumped.
#include "round_trip.h"
#include "zavtool/zone_source.h"

namespace {

bool Terminated(const ZoneName& name) { return name.text().size() < sizeof(ZoneName::bytes); }

bool NamesTerminated(const ZoneFile& z) {
    for (const ZoneRegion& r : z.regions)
        if (!Terminated(r.floorTexture) || !Terminated(r.ceilingTexture) || !Terminated(r.handler)) return false;
    for (const ZoneWall& w : z.walls)
        if (!Terminated(w.upperTexture) || !Terminated(w.middleTexture) || !Terminated(w.lowerTexture) ||
            !Terminated(w.handler))
            return false;
    for (const ZoneObject& o : z.objects)
        if (!Terminated(o.texture) || !Terminated(o.handler)) return false;
    for (const ZoneView& v : z.views)
        if (!Terminated(v.handler)) return false;
    const ZoneTrailer& t = z.trailer;
    return t.title.text().size() < sizeof(t.title.bytes) && Terminated(t.palette) && Terminated(t.backdropTexture) &&
           Terminated(t.skyTexture) && Terminated(t.zoneHandler);
}

ZoneFile ReadValidZone(const Bytes& bytes, const std::string& entry) {
    ZoneFile zone = ReadZoneFile(bytes, entry);
    if (!NamesTerminated(zone)) throw ToolError(TOOL_PROBLEMS, entry + ": a name field holds no terminating zero");
    return zone;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const FileKind<ZoneFile> kind{
        [](const std::string& t, const std::string& p) { return BuildZoneSource(t, p); }, DumpZoneSource, WriteZoneFile,
        ReadValidZone};
    FileRoundTrip(kind, data, size);
    return 0;
}
