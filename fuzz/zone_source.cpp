// zavtool's zone source parser: any text builds a zone or is refused with status 1, and
// what builds survives a write, a read, a dump and a second build unchanged.
#include "zavtool/zone_source.h"
#include "round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const FileKind<ZoneFile> kind{
        [](const std::string& t, const std::string& p) { return BuildZoneSource(t, p); }, DumpZoneSource, WriteZoneFile,
        [](const Bytes& b, const std::string& e) { return ReadZoneFile(b, e); }};
    SourceRoundTrip(kind, data, size);
    return 0;
}
