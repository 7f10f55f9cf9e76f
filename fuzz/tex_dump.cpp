// zavtool's texture file reader and dump: any bytes are read or refused with status 1, and
// the dump of a valid texture it reads builds back to the same bytes. A picture name field
// without its terminating zero makes a texture invalid (`zavtool check` reports it): no
// source can say it, so such textures are read but not dumped.
#include "round_trip.h"
#include "zavtool/texture_source.h"

namespace {

TexFile ReadValidTexture(const Bytes& bytes, const std::string& entry) {
    TexFile texture = ReadTexFile(bytes, entry);
    for (const TexFrameSet& set : texture.frameSets)
        for (const PictureName& name : set.pictures)
            if (name.text().size() >= sizeof(name.bytes))
                throw ToolError(TOOL_PROBLEMS, entry + ": a picture name field holds no terminating zero");
    return texture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const FileKind<TexFile> kind{BuildTextureSource, DumpTextureSource, WriteTexFile, ReadValidTexture};
    FileRoundTrip(kind, data, size);
    return 0;
}
