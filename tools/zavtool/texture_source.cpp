// Texture sources: frame sets of 16 directions, steps that name their successor, actions.
#include "zavtool/texture_source.h"

#include <map>
#include <sstream>

#include "zavtool/source_reader.h"

namespace {

using NameMap = std::map<std::string, std::uint16_t>;

// Maps each name to its table's position, which is the index stored in the texture. Tables without
// a name are left out of the map but still take up an index.
NameMap CollectNames(const SourceReader& src, const std::vector<const toml::table*>& tables, const char* kind) {
    NameMap names;
    // Keeps the count within its 16-bit field and makes the index casts exact: the highest index
    // is 65534.
    if (tables.size() > 65535) src.Fail(*tables.back(), std::string("more than 65535 ") + kind + "s");
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const toml::node* n = tables[i]->get("name");
        if (!n) continue;
        auto s = n->as_string();
        if (!s) src.Fail(*n, "a name must be a string");
        if (!names.emplace(s->get(), static_cast<std::uint16_t>(i)).second)
            src.Fail(*n, std::string("a second ") + kind + " named \"" + ShownValue(s->get()) + "\"");
    }
    return names;
}

// A number is taken as the index itself and is not compared with the number of records, so a
// reference to a record that does not exist can still be written. A name must be one that
// CollectNames found.
std::uint16_t Ref(const SourceReader& src, const toml::node& n, const NameMap& names, const char* kind) {
    if (n.is_integer()) return static_cast<std::uint16_t>(src.Integer(n, 0, 65535));
    auto s = n.as_string();
    if (!s) src.Fail(n, std::string("expected the name of a ") + kind);
    auto it = names.find(s->get());
    if (it == names.end()) src.Fail(n, std::string("no ") + kind + " named \"" + ShownValue(s->get()) + "\"");
    return it->second;
}

// With 3 steps, index 2 gives "s2" in quotes, while index 7 gives a bare 7, because no dumped step
// has that name. Ref reads both forms back to the same index.
std::string RefText(std::uint16_t index, std::size_t count, char prefix) {
    if (index < count) return std::string("\"") + prefix + std::to_string(index) + "\"";
    return std::to_string(index);
}

}  // namespace

TexFile BuildTextureSource(const std::string& text, const std::string& path) {
    SourceReader src(path);
    toml::table root = src.Parse(text);
    TableReader top(src, root, "texture");
    // TableArray reads from root without marking keys, so these two calls keep Finish from
    // reporting them as unknown.
    top.Get("frameset");
    top.Get("step");
    auto frameTables = TableArray(src, root, "frameset");
    auto stepTables = TableArray(src, root, "step");
    // All names are gathered before any record is read, so a step can name one that comes later in
    // the source.
    NameMap frameNames = CollectNames(src, frameTables, "frame set");
    NameMap stepNames = CollectNames(src, stepTables, "step");
    TexFile t;
    t.headerByte = static_cast<std::uint8_t>(top.Integer("headerByte", 0, 0, 255));

    for (const toml::table* ft : frameTables) {
        TableReader r(src, *ft, "frame set");
        // CollectNames has already used the name; this marks it for Finish.
        r.Get("name");
        TexFrameSet f;
        const toml::node& pics = r.Require("pictures");
        if (pics.is_string()) {
            // A single name stands for all 16 directions.
            f.pictures.fill(src.Name<10>(pics));
        } else {
            auto a = pics.as_array();
            if (!a || a->size() != TEX_DIRECTIONS) src.Fail(pics, "pictures is one name or an array of 16");
            for (std::size_t i = 0; i < TEX_DIRECTIONS; ++i) f.pictures[i] = src.Name<10>(*a->get(i));
        }
        if (const toml::node* m = r.Get("mirrored")) {
            auto a = m->as_array();
            if (!a || a->size() != TEX_DIRECTIONS) src.Fail(*m, "mirrored is an array of 16");
            for (std::size_t i = 0; i < TEX_DIRECTIONS; ++i)
                if (auto b = a->get(i)->as_boolean())
                    f.mirrored[i] = b->get() ? 1 : 0;  // true/false, or a byte
                else
                    f.mirrored[i] = static_cast<std::uint8_t>(src.Integer(*a->get(i), 0, 255));
        }
        r.Finish();
        t.frameSets.push_back(f);
    }

    for (std::size_t i = 0; i < stepTables.size(); ++i) {
        TableReader r(src, *stepTables[i], "step");
        r.Get("name");
        TexStep s;
        const toml::node* fs = r.Get("frameset");
        s.frameSet = fs ? Ref(src, *fs, frameNames, "frame set") : 0;
        s.duration = static_cast<std::uint16_t>(r.Integer("duration", 0, 0, 65535));
        const toml::node* next = r.Get("next");
        // Without "next" a step follows itself: step 3 gets next = 3.
        s.next = next ? Ref(src, *next, stepNames, "step") : static_cast<std::uint16_t>(i);
        r.Finish();
        t.steps.push_back(s);
    }

    if (const toml::node* n = top.Get("actions")) {
        auto a = n->as_array();
        if (!a || a->size() > TEX_ACTIONS) src.Fail(*n, "actions is an array of at most 16 steps");
        // A shorter list is allowed: with 3 entries, actions 0 to 2 are set and the others keep
        // first step 0, as they all do when the key is absent.
        for (std::size_t i = 0; i < a->size(); ++i) t.actions[i].firstStep = Ref(src, *a->get(i), stepNames, "step");
    }
    if (const toml::node* n = top.Get("actionPadding")) {
        auto a = n->as_array();
        if (!a || a->size() != TEX_ACTIONS) src.Fail(*n, "actionPadding is an array of 16 hex strings");
        for (std::size_t i = 0; i < TEX_ACTIONS; ++i) {
            std::string hex = src.Latin1(*a->get(i));
            // Two digits for each of the 12 bytes that follow the first step in an action record.
            if (!ParseHex(hex, t.actions[i].unused.data(), 12)) src.Fail(*a->get(i), "expected 24 hex digits");
        }
    }
    // Comes last, once the optional keys have been asked for too.
    top.Finish();
    return t;
}

// Names records by position, f0, f1 and s0, s1, so the references resolve to the same indexes when
// BuildTextureSource reads the text. Values left out are those the builder fills in with zero.
std::string DumpTextureSource(const TexFile& t) {
    std::ostringstream o;
    const std::size_t nf = t.frameSets.size(), ns = t.steps.size();
    o << "# Every record written out: builds back to the same texture.\n";
    if (t.headerByte) o << "headerByte = " << int(t.headerByte) << "\n";
    o << "actions = [";
    for (int i = 0; i < TEX_ACTIONS; ++i) o << (i ? ", " : "") << RefText(t.actions[i].firstStep, ns, 's');
    o << "]\n";
    bool padded = false;
    for (const TexAction& a : t.actions)
        for (std::uint8_t b : a.unused) padded = padded || b;
    // One byte that is not zero brings out the padding of all 16 actions, since the builder
    // refuses a shorter array.
    if (padded) {
        o << "actionPadding = [";
        for (int i = 0; i < TEX_ACTIONS; ++i)
            o << (i ? ", " : "") << "\"" << HexBytes(t.actions[i].unused.data(), 12) << "\"";
        o << "]\n";
    }
    for (std::size_t i = 0; i < nf; ++i) {
        const TexFrameSet& f = t.frameSets[i];
        o << "\n[[frameset]]\nname = \"f" << i << "\"\npictures = ";
        bool same = true;
        for (const PictureName& n : f.pictures) same = same && n == f.pictures[0];
        if (same) {
            o << TomlName(f.pictures[0]) << "\n";
        } else {
            o << "[";
            for (int d = 0; d < TEX_DIRECTIONS; ++d) o << (d ? ", " : "") << TomlName(f.pictures[d]);
            o << "]\n";
        }
        bool mirrored = false;
        for (std::uint8_t m : f.mirrored) mirrored = mirrored || m;
        if (mirrored) {
            o << "mirrored = [";
            // Written as numbers rather than true or false, so that a byte such as 2 is kept. The
            // int cast stops the stream from printing the byte as a character.
            for (int d = 0; d < TEX_DIRECTIONS; ++d) o << (d ? ", " : "") << int(f.mirrored[d]);
            o << "]\n";
        }
    }
    for (std::size_t i = 0; i < ns; ++i) {
        const TexStep& s = t.steps[i];
        o << "\n[[step]]\nname = \"s" << i << "\"\nframeset = " << RefText(s.frameSet, nf, 'f')
          << "\nduration = " << s.duration << "\nnext = " << RefText(s.next, ns, 's') << "\n";
    }
    return o.str();
}
