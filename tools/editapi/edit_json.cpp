/*
 * Builds the editor API's answers as JSON by joining strings. Text values pass through JsonString
 * for escaping and floating-point ones through Number, while integers are written directly. The
 * functions share no state and each returns a new string, so they can be called in any order.
 */
#include "editapi/edit_json.h"

#include <cstdio>

namespace {

std::string Number(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.3f", v);
    std::string s = text;
    // Whole numbers without their fraction: 256, not 256.000.
    while (!s.empty() && s.back() == '0') s.pop_back();
    // Three decimals are always printed, so the loop above stops at the point at the latest and
    // 100.000 keeps the zeros of its 100.
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A tiny negative value rounds to minus zero: -0.0004 prints as "-0.000", is cut to "-0" and
    // comes out as "0".
    return s == "-0" ? "0" : s;
}

}  // namespace

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
            out += escaped;
        } else {
            // Bytes from 0x80 up land here because the test above compares them as unsigned, so
            // UTF-8 text passes through unchanged.
            out += c;
        }
    }
    return out + "\"";
}

std::string PickJson(const EditPick& p) {
    std::string out = "{\"kind\":" + JsonString(p.kind);
    out += ",\"region\":" + std::to_string(p.region) + ",\"regionName\":" + JsonString(p.regionName);
    out += ",\"wall\":" + std::to_string(p.wall) + ",\"wallName\":" + JsonString(p.wallName);
    out += ",\"wallRegion\":" + JsonString(p.wallRegion) + ",\"wallEdge\":" + std::to_string(p.wallEdge);
    out += ",\"part\":" + JsonString(p.part);
    out += ",\"object\":" + std::to_string(p.object) + ",\"objectName\":" + JsonString(p.objectName);
    out += ",\"depth\":" + Number(p.depth) + "}";
    return out;
}

std::string ProblemsJson(const std::vector<EditProblem>& problems) {
    std::string out = "[";
    for (const EditProblem& p : problems) {
        // A length above 1 means an entry already follows the bracket, so the first gets no comma
        // and an empty list gives "[]".
        if (out.size() > 1) out += ",";
        out += "{\"line\":" + std::to_string(p.line) + ",\"name\":" + JsonString(p.name) +
               ",\"message\":" + JsonString(p.message) + ",\"level\":" + JsonString(p.level) + "}";
    }
    return out + "]";
}

std::string BuildJson(const EditBuild& b) {
    return std::string("{\"ok\":") + (b.ok ? "true" : "false") + ",\"problems\":" + ProblemsJson(b.problems) +
           ",\"ms\":" + Number(b.ms) + "}";
}

std::string PoseJson(const std::optional<EditPose>& pose) {
    if (!pose) return "null";
    // A missing z is written as null, which keeps it distinct from a height of 0.
    return "{\"x\":" + Number(pose->x) + ",\"y\":" + Number(pose->y) +
           ",\"z\":" + (pose->z ? Number(*pose->z) : std::string("null")) + ",\"angle\":" + Number(pose->angle) +
           ",\"pitch\":" + std::to_string(pose->pitch) + "}";
}

std::string TexturesJson(const std::vector<EditTexture>& textures) {
    std::string out = "[";
    for (const EditTexture& t : textures) {
        if (out.size() > 1) out += ",";
        out += "{\"name\":" + JsonString(t.name) + ",\"width\":" + std::to_string(t.width) +
               ",\"height\":" + std::to_string(t.height) + ",\"still\":" + (t.still ? "true" : "false") + "}";
    }
    return out + "]";
}
