// The editor API as plain C calls, for the page's zavedit.wasm: strings in as UTF-8,
// answers out as JSON text or as a pointer to RGBA bytes that stay valid until the next
// call of the same kind. zav-edit-api.js wraps them.
#include <cstdint>
#include <string>
#include <vector>

#include "editapi/edit_json.h"
#include "editapi/editapi.h"

namespace {

EditEngine* engine = nullptr;
std::string answer;       // the last JSON answer
std::string startError;   // why the start failed
std::vector<std::uint8_t> pixels;  // the last view drawn
std::vector<std::uint8_t> thumbnail;

EditPose PoseOf(double x, double y, int hasZ, double z, double angle, int pitch) {
    EditPose p;
    p.x = x;
    p.y = y;
    if (hasZ) p.z = z;
    p.angle = angle;
    p.pitch = pitch;
    return p;
}

const char* Answer(std::string text) {
    answer = std::move(text);
    return answer.c_str();
}

}  // namespace

extern "C" {

// 1 when the engine started on the archive at `path` (in the module's file system).
int zed_start(const char* path) {
    if (engine) return 1;
    engine = StartEditEngine(path ? path : "", &startError);
    return engine ? 1 : 0;
}
const char* zed_start_error() { return startError.c_str(); }

const char* zed_build(const char* zone, const char* toml) {
    if (!engine) return Answer("{\"ok\":false,\"problems\":[],\"ms\":0}");
    return Answer(BuildJson(BuildEditZone(*engine, zone ? zone : "", toml ? toml : "")));
}

// 1 when loaded; else zed_load_error says why.
int zed_load() {
    if (!engine) return 0;
    std::string error;
    const bool ok = LoadEditZone(*engine, &error);
    answer = error;
    return ok ? 1 : 0;
}
const char* zed_load_error() { return answer.c_str(); }

// The view's RGBA bytes (width x height x 4), or 0.
const std::uint8_t* zed_draw(double x, double y, int hasZ, double z, double angle, int pitch, int width, int height,
                             int overlays) {
    if (!engine || width < 2 || height < 2 || width > 4096 || height > 4096) return nullptr;
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    const EditDrawOptions options{overlays != 0};
    return DrawEditView(*engine, PoseOf(x, y, hasZ, z, angle, pitch), width, height, pixels.data(), options)
               ? pixels.data()
               : nullptr;
}

const char* zed_pick(double x, double y, int hasZ, double z, double angle, int pitch, int width, int height, int px,
                     int py) {
    if (!engine) return Answer(PickJson(EditPick{}));
    return Answer(PickJson(PickEditView(*engine, PoseOf(x, y, hasZ, z, angle, pitch), width, height, px, py)));
}

const char* zed_start_pose() { return Answer(engine ? PoseJson(EditStartPose(*engine)) : "null"); }

void zed_pause() {
    if (engine) PauseEdit(*engine);
}
void zed_resume() {
    if (engine) ResumeEdit(*engine);
}
void zed_tick() {
    if (engine) TickEdit(*engine);
}

int zed_play(double x, double y, int hasZ, double z, double angle, int pitch) {
    return engine && PlayEditFrom(*engine, PoseOf(x, y, hasZ, z, angle, pitch)) ? 1 : 0;
}
const std::uint8_t* zed_play_frame(unsigned commands, int width, int height) {
    if (!engine || width < 2 || height < 2 || width > 4096 || height > 4096) return nullptr;
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    return EditPlayFrame(*engine, commands, width, height, pixels.data()) ? pixels.data() : nullptr;
}
const char* zed_stop_play() { return Answer(engine ? PoseJson(StopEditPlay(*engine)) : "null"); }

const char* zed_check(const char* zone, const char* toml) {
    if (!engine) return Answer("[]");
    return Answer(ProblemsJson(CheckEditZone(*engine, zone ? zone : "", toml ? toml : "")));
}

const char* zed_textures() { return Answer(engine ? TexturesJson(EditTextures(*engine)) : "[]"); }

const std::uint8_t* zed_thumbnail(const char* name, int size) {
    if (!engine || size <= 0 || size > 4096) return nullptr;
    thumbnail.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
    return EditThumbnail(*engine, name ? name : "", size, thumbnail.data()) ? thumbnail.data() : nullptr;
}

}  // extern "C"
