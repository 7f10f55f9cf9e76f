// Building a whole content tree into one archive: palettes, pictures, textures, zones and
// demo scripts, plus MATH.DAT. Built entries are cached next to the output, keyed by the
// content of their sources, so only what changed is built again.
#pragma once
#include <string>
#include <vector>

#include "shell/livereload.h"
#include "zavtool/byte_io.h"

struct ContentBuildReport {
    int built = 0;                      // entries built from their sources
    int fromCache = 0;                  // entries taken from the cache
    std::vector<std::string> problems;  // one line per source that could not be built
    std::vector<std::string> warnings;  // what check would report that the engine does not refuse
};

// Builds DIR into the archive `output`; the archive is written only when every source
// built and no zone names what the engine cannot find (a texture, picture, behaviour or
// palette); the rest of what `check` finds comes back as warnings. The source map is
// written beside the archive. Throws ToolError(2) when DIR is missing or the archive
// cannot be written.
ContentBuildReport BuildContent(const std::string& dir, const std::string& output);
// An add-on from a partial tree: its pictures quantised to a palette of the tree or of
// `base`, its zones checked against the names of both; only the tree's entries are
// written (no MATH.DAT).
ContentBuildReport BuildContent(const std::string& dir, const std::string& output, const std::string& base);

// The bytes of "MATH.DAT", generated from the definitions.
Bytes MathFileBytes();
// The live reload's content builder (the ContentBuilderHook that zav's main sets):
// BuildContent, its findings as lines.
ContentRebuild RebuildContentTree(const std::string& dir, const std::string& archive, const std::string& base);
