// zavtool's texture file reader and dump: any bytes are read or refused with status 1, and
// the dump of a texture it reads builds back to the same bytes.
#include "round_trip.h"
#include "zavtool/texture_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const FileKind<TexFile> kind{BuildTextureSource, DumpTextureSource, WriteTexFile, ReadTexFile};
    FileRoundTrip(kind, data, size);
    return 0;
}
