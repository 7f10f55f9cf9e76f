// zavtool's zone file reader and dump: any bytes are read or refused with status 1, and the
// dump of a zone it reads builds back to the same bytes.
#include "round_trip.h"
#include "zavtool/zone_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const FileKind<ZoneFile> kind{BuildZoneSource, DumpZoneSource, WriteZoneFile,
                                         [](const Bytes& b, const std::string& e) { return ReadZoneFile(b, e); }};
    FileRoundTrip(kind, data, size);
    return 0;
}
