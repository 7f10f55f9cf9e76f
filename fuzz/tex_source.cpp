// zavtool's texture source parser: any text builds a texture or is refused with status 1,
// and what builds survives a write, a read, a dump and a second build unchanged.
#include "round_trip.h"
#include "zavtool/texture_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const FileKind<TexFile> kind{BuildTextureSource, DumpTextureSource, WriteTexFile, ReadTexFile};
    SourceRoundTrip(kind, data, size);
    return 0;
}
