// The content tree's layout, the build cache, and the archive they give.
#include "zavtool/content_build.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "archive/maintenance.h"
#include "platform/host.h"
#include "world/fixmath.h"
#include "zavtool/commands.h"
#include "zavtool/entry_name.h"
#include "zavtool/finding_report.h"
#include "zavtool/palette_file.h"
#include "zavtool/palette_source.h"
#include "zavtool/picture_convert.h"
#include "zavtool/sound_source.h"
#include "zavtool/source_reader.h"
#include "zavtool/texture_source.h"
#include "zavtool/zone_check.h"
#include "zavtool/zone_file.h"
#include "zavtool/zone_source.h"

namespace fs = std::filesystem;

// The entry is the three tables one after the other as 32-bit values, sine first, then cosine,
// then atan, with no header or counts. A reader can find each table only by this order and the
// table sizes. The arrays are static, so each call refills the same storage and two calls must not
// overlap.
Bytes MathFileBytes() {
    static Fixed sine[SINE_ENTRIES], cosine[SINE_ENTRIES], atan[ATAN_ENTRIES];
    GenerateMathTables(sine, cosine, atan);
    ByteWriter w;
    for (Fixed v : sine) w.i32(v);
    for (Fixed v : cosine) w.i32(v);
    for (Fixed v : atan) w.i32(v);
    return w.out;
}

namespace {

// The limit counts the extension. Each source kind adds a dot and three letters, so a file stem
// may have at most 11 characters: 11 + 4 = 15 still passes.
constexpr std::size_t ENTRY_NAME_LIMIT = 15;
// Raised whenever a change of the builders changes what a source builds to.
constexpr const char* CACHE_GENERATION = "zavtool-cache-1";

// FNV-1a over every part, with the tool's identity first.
class CacheKey {
public:
    CacheKey() {
        Add(CACHE_GENERATION);
        Add(ZAV_VERSION);
        // A rebuilt tool may build differently: its size and time belong to the key.
        std::error_code ec;
        // This looks for a file called zavtool beside the running executable, which need not be
        // the running program itself. When there is none, the key rests on the generation and the
        // version alone.
        fs::path exe = fs::path(PlatformExecutableDir()) / "zavtool";
        if (!PlatformExecutableDir().empty() && fs::exists(exe, ec)) {
            Add(std::to_string(fs::file_size(exe, ec)));
            Add(std::to_string(static_cast<long long>(fs::last_write_time(exe, ec).time_since_epoch().count())));
        }
    }
    void Add(const std::string& s) { Add(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); }
    void Add(const Bytes& b) { Add(b.data(), b.size()); }
    // The length goes in after the bytes, as eight bytes with the lowest first, so the borders
    // between parts count. Adding "ab" then "c" hashes a, b, 2, c, 1, while "a" then "bc" hashes
    // a, 1, b, c, 2. Without it both would give the same key.
    void Add(const std::uint8_t* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) hash_ = (hash_ ^ p[i]) * 0x100000001b3ull;
        std::uint64_t length = n;
        for (int i = 0; i < 8; ++i) hash_ = (hash_ ^ ((length >> (8 * i)) & 0xFF)) * 0x100000001b3ull;
    }
    std::string Hex() const {
        std::uint8_t b[8];
        // The highest byte comes first, so the text reads as the number does.
        for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(hash_ >> (8 * (7 - i)));
        return HexBytes(b, 8);
    }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

// Files of a directory with one of the extensions, in name order.
std::vector<fs::path> FilesOf(const fs::path& dir, std::initializer_list<const char*> extensions) {
    std::vector<fs::path> files;
    std::error_code ec;
    // A missing directory gives an empty list and no problem, so a tree may leave out any kind of
    // source.
    if (!fs::is_directory(dir, ec)) return files;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
        if (!e.is_regular_file(ec)) continue;
        // Only the file's extension is lowered, so callers must pass theirs in lower case and with
        // the dot.
        std::string ext = LowerCase(e.path().extension().string());
        for (const char* x : extensions)
            if (ext == x) files.push_back(e.path());
    }
    // A directory is listed in no fixed order. Sorting keeps the joined palette bytes, and so
    // their cache keys, equal from run to run, and settles which of two clashing sources is met
    // first.
    std::sort(files.begin(), files.end());
    return files;
}

// Serves one Run only: claimed names and members are never cleared, so a second Run would find
// every name already taken. For an add-on, baseMembers must be filled before Run; report and
// sources are read after it.
class ContentBuilder {
public:
    ContentBuilder(const fs::path& dir, const fs::path& output)
        : dir_(dir), cacheDir_(output.parent_path() / ".zavcache") {
        if (cacheDir_.parent_path().empty()) cacheDir_ = ".zavcache";
        std::error_code ec;
        // A failure here does not stop the build. Entry then finds nothing cached, builds each
        // entry and passes over the failed writes.
        fs::create_directories(cacheDir_, ec);
    }
    std::vector<ArchiveMember> Run();
    const fs::path& CacheDir() const { return cacheDir_; }
    ContentBuildReport report;
    ArchiveSourceMap sources;
    // For an add-on: the archive it goes over. Its palettes serve the add-on's pictures,
    // its names the add-on's zones; none of its entries is written again.
    std::vector<ArchiveMember> baseMembers;

private:
    // Adds an entry from the cache or from `make`; a ToolError becomes a reported problem.
    std::optional<Bytes> Entry(const std::string& name, const CacheKey& key, const std::function<Bytes()>& make);
    bool Claim(const std::string& name, const fs::path& source);
    void Problem(const std::string& text) { report.problems.push_back(text); }

    fs::path dir_, cacheDir_;
    std::map<std::string, fs::path> claimed_;
    std::vector<ArchiveMember> members_;
};

// Reserves an entry name before anything is built for it. The first source keeps the name:
// title.png and TITLE.png both give TITLE.PIC, and the second is reported with the path of the
// first. On false the problem is already recorded, so callers just skip the source.
bool ContentBuilder::Claim(const std::string& name, const fs::path& source) {
    if (name.size() > ENTRY_NAME_LIMIT) {
        Problem(source.string() + ": entry name " + name + " is longer than 15 characters");
        return false;
    }
    auto [it, fresh] = claimed_.emplace(name, source);
    if (!fresh) {
        Problem(source.string() + ": entry " + name + " is already built from " + it->second.string());
        return false;
    }
    return true;
}

// Adds the bytes to members_ itself, so callers use the result only for what they derive from it.
// An empty result means that the problem is already reported and no member was added. Only
// ToolError is handled; other exceptions pass through.
std::optional<Bytes> ContentBuilder::Entry(const std::string& name, const CacheKey& key,
                                           const std::function<Bytes()>& make) {
    // The key is part of the file name, so a file being there is the whole test of its being up to
    // date. Everything that can change the built bytes must therefore go into the key.
    fs::path cached = cacheDir_ / (name + "-" + key.Hex());
    std::error_code ec;
    if (fs::is_regular_file(cached, ec)) {
        try {
            Bytes b = ReadFileBytes(cached.string());
            ++report.fromCache;
            members_.push_back({name, b});
            return b;
        } catch (const ToolError&) {
            // an unreadable cache file is simply built again
        }
    }
    try {
        Bytes b = make();
        ++report.built;
        members_.push_back({name, b});
        // Only one cached file is kept per entry, so putting a source back to an earlier state
        // builds it again. The old ones go only after make() has succeeded; a failed build leaves
        // them in place.
        for (const fs::directory_entry& e : fs::directory_iterator(cacheDir_, ec))
            if (e.path().filename().string().rfind(name + "-", 0) == 0) fs::remove(e.path(), ec);
        try {
            WriteFileBytes(cached.string(), b);
        } catch (const ToolError&) {
            // the cache is only an aid
        }
        return b;
    } catch (const ToolError& e) {
        Problem(e.what());
        return std::nullopt;
    }
}

std::vector<ArchiveMember> ContentBuilder::Run() {
    std::error_code ec;
    // Palettes: NAME.toml, or else NAME.png or NAME.txt.
    std::map<std::string, fs::path> paletteSources;
    Bytes paletteDirContent;         // a TOML palette may name a swatch beside it
    std::vector<fs::path> swatches;  // PNGs a TOML palette names are not palettes themselves
    // This first pass only collects swatches. It has to end before the next loop, which would
    // otherwise take a swatch PNG for a palette of its own.
    for (const fs::path& p : FilesOf(dir_ / "palette", {".toml"})) {
        try {
            Bytes b = ReadFileBytes(p.string());
            SourceReader src(p.string());
            toml::table t = src.Parse(std::string(b.begin(), b.end()));
            if (const toml::node* n = t.get("swatch"))
                if (n->is_string()) {
                    // The path is made canonical because the next loop compares it with canonical
                    // paths; a swatch written as ../palette/a.png must still match a.png in the
                    // directory.
                    const fs::path swatch = fs::weakly_canonical(p.parent_path() / n->as_string()->get(), ec);
                    swatches.push_back(swatch);
                    // What the palette is built from decides whether it is up to date.
                    if (fs::is_regular_file(swatch, ec)) {
                        // The next loop skips swatches before it reads them, so this is where
                        // their bytes get into the palette keys.
                        Bytes sb = ReadFileBytes(swatch.string());
                        paletteDirContent.insert(paletteDirContent.end(), sb.begin(), sb.end());
                    }
                }
        } catch (const ToolError&) {
            // reported when the palette is built
        }
    }
    for (const fs::path& p : FilesOf(dir_ / "palette", {".toml", ".png", ".txt"})) {
        if (std::find(swatches.begin(), swatches.end(), fs::weakly_canonical(p, ec)) != swatches.end()) continue;
        try {
            Bytes b = ReadFileBytes(p.string());
            paletteDirContent.insert(paletteDirContent.end(), b.begin(), b.end());
        } catch (const ToolError& e) { Problem(e.what()); }
        std::string base = UpperCase(p.stem().string());
        auto it = paletteSources.find(base);
        // A TOML source replaces whatever was found before it; otherwise the first in name order
        // stays. With BASE.png, BASE.toml and BASE.txt, the PNG is taken, the TOML replaces it and
        // the text file changes nothing. The choice is silent, since Claim later sees one source
        // per name.
        if (it == paletteSources.end() || LowerCase(p.extension().string()) == ".toml") paletteSources[base] = p;
    }
    std::map<std::string, Colours> palettes;
    for (const auto& [base, source] : paletteSources) {
        std::string name = base + ".PAL";
        if (!Claim(name, source)) continue;
        CacheKey key;
        key.Add("PAL");
        // The content added next is that of the whole directory and the same for each palette, so
        // the file name tells which source this one is built from. A change to any palette file
        // makes all of them build again.
        key.Add(source.filename().string());
        key.Add(paletteDirContent);
        std::string path = source.string();
        auto bytes = Entry(name, key, [&] { return WritePalFile(BuildPaletteSource(path, 0, 0)); });
        // The colours are read back from the entry's own bytes, so a cached palette and a fresh
        // one serve the pictures alike. A palette that failed is left out here, and a
        // pictures.toml naming it gets a problem of its own below.
        if (bytes) palettes[base] = WidenPalette(ReadPalFile(*bytes, name).colours.data());
    }
    for (const ArchiveMember& m : this->baseMembers) {
        const std::string name = UpperCase(m.name);
        if (name.size() <= 4 || name.substr(name.size() - 4) != ".PAL") continue;
        try {
            // try_emplace keeps the tree's own palette when the base has one of the same name.
            // Base palettes also count in the "only one" rule below: a tree with palette A over a
            // base with palette B must name one in pictures.toml.
            palettes.try_emplace(name.substr(0, name.size() - 4),
                                 WidenPalette(ReadPalFile(m.data, name).colours.data()));
        } catch (const ToolError& e) { Problem(std::string("the base archive's ") + e.what()); }
    }

    // Pictures, quantised to the palette pictures.toml names, or the only one.
    fs::path picturesDir = dir_ / "pictures";
    std::optional<toml::table> pictureTable;
    std::string pictureTableText;
    std::string picturePalette;
    fs::path pictureToml = picturesDir / "pictures.toml";
    if (fs::is_regular_file(pictureToml, ec)) {
        try {
            Bytes b = ReadFileBytes(pictureToml.string());
            SourceReader src(pictureToml.string());
            pictureTable = src.Parse(std::string(b.begin(), b.end()));
            if (const toml::node* n = pictureTable->get("palette")) picturePalette = UpperCase(src.Latin1(*n));
        } catch (const ToolError& e) { Problem(e.what()); }
    }
    std::vector<fs::path> pngs = FilesOf(picturesDir, {".png"});
    // Points into palettes, which must not lose entries from here on. It stays null when no
    // palette can be settled; the picture loop then stops at once, so that one problem is reported
    // and not one per picture.
    const Colours* colours = nullptr;
    if (!pngs.empty()) {
        if (!picturePalette.empty()) {
            auto it = palettes.find(picturePalette);
            if (it != palettes.end())
                colours = &it->second;
            else
                Problem(pictureToml.string() + ": no palette " + picturePalette + " was built");
        } else if (palettes.size() == 1) {
            colours = &palettes.begin()->second;
        } else {
            Problem(picturesDir.string() +
                    ": pictures need a palette: name one with palette = \"NAME\" in pictures.toml");
        }
    }
    for (const fs::path& p : pngs) {
        if (!colours) break;
        std::string base = UpperCase(p.stem().string());
        std::string name = base + ".PIC";
        if (!Claim(name, p)) continue;
        PicturePlacement placement;
        CacheKey key;
        key.Add("PIC");
        // Every picture's key holds the palette's colours, so a changed palette quantises all
        // pictures again. Rgb is three ints without padding, so its raw bytes hold nothing but the
        // colours.
        key.Add(HexBytes(reinterpret_cast<const std::uint8_t*>(colours->data()), sizeof(Rgb) * 256));
        try {
            if (pictureTable) {
                SourceReader src(pictureToml.string());
                for (auto&& [k, v] : *pictureTable) {
                    // Tables match pictures without regard to case, so [title] serves TITLE.png.
                    // Plain values at the top level, such as palette, are passed over.
                    if (UpperCase(std::string(k.str())) != base || !v.is_table()) continue;
                    TableReader r(src, *v.as_table(), std::string(k.str()));
                    // The contains tests keep "not given" apart from a given 0: without the key
                    // the field stays empty, and ImportPicture receives it so.
                    if (r.t.contains("originX")) placement.originX = r.Integer("originX", 0, -32768, 32767);
                    if (r.t.contains("originY")) placement.originY = r.Integer("originY", 0, -32768, 32767);
                    if (r.t.contains("heightShift")) placement.heightShift = r.Integer("heightShift", 0, 0, 15);
                    r.Finish();
                }
            }
            Bytes png = ReadFileBytes(p.string());
            key.Add(png);
            // -99999 stands for a value not given and lies outside the ranges asked for above, so
            // it cannot be mistaken for a real one. A table with only originX = 16 adds
            // "16,-99999,-99999".
            key.Add(std::to_string(placement.originX.value_or(-99999)) + "," +
                    std::to_string(placement.originY.value_or(-99999)) + "," +
                    std::to_string(placement.heightShift.value_or(-99999)));
            std::string path = p.string();
            if (std::optional<Bytes> built = Entry(name, key, [&] {
                    return WritePicFile(ImportPicture(ReadPicturePng(png, path), *colours, placement, path));
                }))
                sources[name] = EntrySources{path, EntryHash(*built), {}};
        } catch (const ToolError& e) { Problem(e.what()); }
    }

    // The loop above starts from the pictures and would never notice a table whose name fits none
    // of them. This one starts from the tables, so a misspelt name is a problem and not a
    // placement silently lost.
    if (pictureTable)
        for (auto&& [k, v] : *pictureTable) {
            if (!v.is_table()) continue;
            bool used = false;
            for (const fs::path& p : pngs)
                used = used || UpperCase(p.stem().string()) == UpperCase(std::string(k.str()));
            if (!used)
                Problem(pictureToml.string() + ":" + std::to_string(v.source().begin.line) + ": no picture " +
                        std::string(k.str()) + ".png for this table");
        }

    // Textures, zones and demo scripts.
    struct Kind {
        const char* dir;
        const char* sourceExt;
        const char* entryExt;
        std::function<Bytes(const std::string&, const std::string&)> build;
    };
    const Kind kinds[] = {
        {"textures", ".toml", ".TEX",
         [](const std::string& text, const std::string& path) { return WriteTexFile(BuildTextureSource(text, path)); }},
        {"zones", ".toml", ".ZON",
         [](const std::string& text, const std::string& path) { return WriteZoneFile(BuildZoneSource(text, path)); }},
        {"sounds", ".toml", ".SFX",
         [](const std::string& text, const std::string& path) {
             const std::vector<std::uint8_t> b = EffectEntryBytes(BuildSoundSource(text, path));
             return Bytes(b.begin(), b.end());
         }},
        {"demos", ".txt", ".TXT",
         [](const std::string& text, const std::string&) { return Bytes(text.begin(), text.end()); }},
    };
    for (const Kind& kind : kinds) {
        for (const fs::path& p : FilesOf(dir_ / kind.dir, {kind.sourceExt})) {
            std::string name = UpperCase(p.stem().string()) + kind.entryExt;
            // The stem is tested as it is written, before upper-casing, and before Claim, so a
            // refused name does not take an entry name.
            if (std::string(kind.entryExt) == ".SFX" && !ValidEffectName(p.stem().string())) {
                Problem(p.string() + ": an effect's name is 1 to " + std::to_string(EFFECT_NAME_MAX) +
                        " letters, digits, - or _");
                continue;
            }
            if (!Claim(name, p)) continue;
            try {
                Bytes b = ReadFileBytes(p.string());
                CacheKey key;
                // The extension goes in as the kind of source, so equal texts of two kinds have
                // different keys.
                key.Add(kind.entryExt);
                key.Add(b);
                std::string path = p.string();
                const bool zone = std::string(kind.entryExt) == ".ZON";
                // A zone built here gives its records' places and its sounds with its bytes;
                // a cached zone is read again for them.
                ZoneSourceMap places;
                std::vector<ZoneSound> sounds;
                // Set only when the builder below runs to its end. If Entry succeeds and this is
                // still false, the bytes came from the cache and places and sounds are empty.
                bool placed = false;
                std::optional<Bytes> built = Entry(name, key, [&] {
                    const std::string text(b.begin(), b.end());
                    if (!zone) return kind.build(text, path);
                    Bytes z = WriteZoneFile(BuildZoneSource(text, path, &places, &sounds));
                    placed = true;
                    return z;
                });
                if (built && zone) {
                    // Where each record comes from.
                    EntrySources& s = sources[name];
                    s.file = path;
                    // The hash ties the recorded places to these very bytes.
                    s.hash = EntryHash(*built);
                    // Run only for what it puts into places and sounds; the zone it returns is
                    // dropped, as the cached bytes are already a member.
                    if (!placed) BuildZoneSource(std::string(b.begin(), b.end()), path, &places, &sounds);
                    s.places = std::move(places);
                    // The zone's sounds go beside it, in an entry of their own.
                    const std::string soundEntry = ZoneSoundEntryName(name);
                    // A zone without sounds gets no such entry. The name is claimed like any
                    // other, so a clash is reported, but the bytes are made anew on each run and
                    // do not count in the report's built or fromCache.
                    if (!sounds.empty() && Claim(soundEntry, p)) {
                        const std::vector<std::uint8_t> zsn = ZoneSoundBytes(sounds);
                        members_.push_back({soundEntry, Bytes(zsn.begin(), zsn.end())});
                    }
                }
            } catch (const ToolError& e) { Problem(e.what()); }
        }
    }

    // An empty baseMembers is what marks a full build. BuildContent refuses a base archive without
    // entries, so an add-on cannot be taken for one here.
    if (this->baseMembers.empty()) members_.push_back({"MATH.DAT", MathFileBytes()});
    // Entries were added kind by kind; sorting makes the archive's order depend on the names
    // alone.
    std::sort(members_.begin(), members_.end(),
              [](const ArchiveMember& a, const ArchiveMember& b) { return a.name < b.name; });
    return members_;
}

// A finding as one line of the check cache: its fields between tabs, with tabs, line
// ends and backslashes in the texts escaped.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        // The backslash needs its own escape, or a text that really holds a backslash and a t
        // would come back as a tab.
        if (c == '\\') out += "\\\\";
        else if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

// Undoes Escaped in one pass from the left. In a, backslash, backslash, t the pair gives one
// backslash and the t stays a letter. An unknown escape gives the character after the backslash,
// and a lone backslash at the end is kept.
std::string Unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c;
    }
    return out;
}

// Writes seven fields that ParseFindingLine reads by position, so the two must change together.
// The first is two letters: "PR" is a refused problem, "W-" a warning that is not refused. The
// entry name is left out because the cache file's name carries it.
std::string FindingLine(const Finding& f) {
    return std::string(f.warning ? "W" : "P") + (f.refused ? "R" : "-") + "\t" + Escaped(f.record) + "\t" +
           Escaped(f.text) + "\t" + Escaped(f.field) + "\t" + (f.placed ? "1" : "0") + "\t" + std::to_string(f.x) +
           "\t" + std::to_string(f.y) + "\n";
}

// Returns false for a line without exactly seven fields, or whose numbers cannot be read or do not
// fit. f may be partly filled by then, so the caller must drop it.
bool ParseFindingLine(const std::string& line, const std::string& entry, Finding& f) {
    std::vector<std::string> parts;
    for (std::size_t at = 0;;) {
        const std::size_t tab = line.find('\t', at);
        // Splitting at bare tabs is exact because Escaped leaves none inside a text. Six tabs give
        // seven parts, empty ones included.
        parts.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos) break;
        at = tab + 1;
    }
    if (parts.size() != 7 || parts[0].size() != 2) return false;
    try {
        f = Finding(parts[0][0] == 'W', entry, Unescaped(parts[1]), Unescaped(parts[2]), parts[0][1] == 'R');
        f.field = Unescaped(parts[3]);
        f.placed = parts[4] == "1";
        f.x = std::stol(parts[5]);
        f.y = std::stol(parts[6]);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// What check finds in the built zones: names the engine cannot find, and what else its
// loader refuses, are problems that stop the build, with check's own words; the rest are
// warnings. Each zone's findings are kept in the cache under a key of its bytes, its
// source places and every entry it may name, so that a zone left as it was is not
// checked again when another one changes.
void CheckBuiltEntries(const std::vector<ArchiveMember>& base, const std::vector<ArchiveMember>& members,
                       const ArchiveSourceMap& sources, const fs::path& cacheDir, ContentBuildReport& report) {
    ArchiveContents contents;
    for (const ArchiveMember& m : base) contents.entries[UpperCase(m.name)] = m.data;
    // The tree's entries come after the base's and replace those of the same name, as an add-on
    // does. Only zones in members are checked below; those of the base serve as names.
    for (const ArchiveMember& m : members) contents.entries[UpperCase(m.name)] = m.data;
    contents.NoteSources(sources);
    // What any zone may name: every entry that is not a zone, and the sources of pictures.
    CacheKey shared;
    shared.Add("CHECK-ZONE-2");
    for (const auto& [name, bytes] : contents.entries)
        if (name.size() < 4 || name.substr(name.size() - 4) != ".ZON") {
            shared.Add(name);
            shared.Add(EntryHash(bytes));
            shared.Add(contents.SourceOf(name));
        }
    // Filled at the first zone that has to be checked, so a run answered wholly from the cache
    // never asks for the names.
    std::optional<HandlerNames> handlers;
    std::vector<Finding> refused, others;
    std::error_code ec;
    for (const ArchiveMember& m : members) {
        const std::string name = UpperCase(m.name);
        if (name.size() < 4 || name.substr(name.size() - 4) != ".ZON") continue;
        // Copying the key carries on from the hash reached so far, so the shared entries are
        // hashed once and not for each zone.
        CacheKey key = shared;
        key.Add(name);
        key.Add(EntryHash(m.data));
        if (auto it = sources.find(name); it != sources.end()) {
            key.Add(it->second.file + "\t" + it->second.hash);
            // An empty line added at the top of a zone's source can leave its bytes equal but
            // moves its records to other lines; the places in the key have it checked again.
            for (const auto& [record, p] : it->second.places)
                key.Add(record + "\t" + std::to_string(p.line) + "\t" + p.name + "\t" + p.region + "\t" +
                        std::to_string(p.edge));
        }
        // Entry's files lie in the same directory and begin with upper-cased names. The lower-case
        // "check-" keeps these apart, so neither clean-up removes the other's files.
        const std::string prefix = "check-" + name + "-";
        const fs::path cached = cacheDir / (prefix + key.Hex());
        std::vector<Finding> findings;
        bool fromCache = false;
        if (fs::is_regular_file(cached, ec)) {
            try {
                const Bytes b = ReadFileBytes(cached.string());
                const std::string text(b.begin(), b.end());
                // Set before the loop because an empty file is a valid answer: a zone with no
                // findings. One line that does not parse turns it false and ends the loop, and the
                // findings read so far are then dropped.
                fromCache = true;
                for (std::size_t at = 0; at < text.size() && fromCache;) {
                    std::size_t end = text.find('\n', at);
                    if (end == std::string::npos) end = text.size();
                    Finding f;
                    fromCache = ParseFindingLine(text.substr(at, end - at), name, f);
                    findings.push_back(f);
                    at = end + 1;
                }
            } catch (const ToolError&) {
                fromCache = false;
            }
        }
        if (!fromCache) {
            findings.clear();
            if (!handlers) handlers = RegisteredHandlerNames();
            try {
                const ZoneFile zone = ReadZoneFile(m.data, name);
                CheckZone(name, zone, contents, *handlers, findings);
                CheckZoneSounds(name, zone, contents, findings);
            } catch (const ToolError& e) { findings.push_back({false, name, "", e.what()}); }
            std::string text;
            for (const Finding& f : findings) text += FindingLine(f);
            // Results under older keys are removed, so each zone keeps only its latest.
            for (const fs::directory_entry& e : fs::directory_iterator(cacheDir, ec))
                if (e.path().filename().string().rfind(prefix, 0) == 0) fs::remove(e.path(), ec);
            try {
                WriteFileBytes(cached.string(), Bytes(text.begin(), text.end()));
            } catch (const ToolError&) {
                // the cache is only an aid
            }
        }
        for (Finding& f : findings) (f.refused ? refused : others).push_back(f);
    }
    for (const std::string& line : FindingLines(refused, sources, contents)) report.problems.push_back(line);
    for (Finding& f : others) f.warning = true;  // the build goes on; check tells them apart
    for (const std::string& line : FindingLines(others, sources, contents)) report.warnings.push_back(line);
}

}  // namespace

ContentBuildReport BuildContent(const std::string& dir, const std::string& output) {
    return BuildContent(dir, output, "");
}

// Faults in the tree come back in the report; a missing directory, a lock not obtained, a bad base
// archive or a failed write are thrown. When the report has problems, neither the archive nor its
// source map is touched.
ContentBuildReport BuildContent(const std::string& dir, const std::string& output, const std::string& base) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) throw ToolError(TOOL_USAGE, dir + ": no such content directory");
    // One build of a tree at a time into one directory: the cache and the archive beside it
    // are read and replaced by one run alone, so concurrent runs follow each other.
    const fs::file_status outputStatus = fs::status(output, ec);
    // An output that does not exist yet passes, as on a first build.
    if (fs::exists(outputStatus) && !fs::is_regular_file(outputStatus))
        throw ToolError(TOOL_USAGE, output + " is not a regular file; it is left as it is");
    // Declared before the builder and held until the function returns, so it covers making the
    // cache directory as well as writing the archive and the source map.
    PlatformDirectoryLock lock;
    std::string error;
    const fs::path outputDir = fs::path(output).parent_path();
    if (!lock.Acquire(outputDir.empty() ? "." : outputDir.string(), ARCHIVE_LOCK_WAIT_MILLIS, &error))
        throw ToolError(TOOL_USAGE, "cannot build " + output + ": " + error);
    ContentBuilder builder(dir, output);
    if (!base.empty()) {
        ArchiveResult r = ReadArchiveFile(base, builder.baseMembers);
        // Bad content in the base archive ends with status 1, any other failure to read it with
        // status 2.
        if (!r.ok()) throw ToolError(r.fault == ArchiveFault::INPUT ? TOOL_PROBLEMS : TOOL_USAGE, r.message);
        if (builder.baseMembers.empty()) throw ToolError(TOOL_PROBLEMS, base + ": the base archive has no entries");
    }
    std::vector<ArchiveMember> members = builder.Run();
    // Zones are checked only when every source has built. Otherwise a texture that merely failed
    // to build would also be reported as missing by each zone that names it.
    if (builder.report.problems.empty())
        CheckBuiltEntries(builder.baseMembers, members, builder.sources, builder.CacheDir(), builder.report);
    // Tested again because the check may have added problems of its own.
    if (builder.report.problems.empty()) {
        ArchiveResult r = WriteArchiveFile(output, members);
        if (!r.ok()) throw ToolError(TOOL_USAGE, r.message);
        WriteSourceMap(output, builder.sources);
    }
    return builder.report;
}

// Turns each outcome into lines, so that no ToolError reaches the live reload. Warnings alone
// still count as built; a thrown error gives its message as the line.
ContentRebuild RebuildContentTree(const std::string& dir, const std::string& archive, const std::string& base) {
    ContentRebuild result;
    try {
        ContentBuildReport report = BuildContent(dir, archive, base);
        // The prefix is added only where the line does not start with it, so it never appears
        // twice.
        for (const std::string& w : report.warnings)
            result.lines.push_back(w.rfind("warning: ", 0) == 0 ? w : "warning: " + w);
        for (const std::string& p : report.problems) result.lines.push_back(p);
        result.built = report.problems.empty();
    } catch (const ToolError& e) { result.lines.push_back(e.what()); }
    return result;
}
