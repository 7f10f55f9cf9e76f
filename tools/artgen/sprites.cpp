// Sprites: the walking creature (a small model of ellipsoids, ray-cast from nine
// directions, two steps of a walk), the crystal, the projectile and its explosion.
//
// A sprite's origin is the point on the floor under the object: originX the column over
// the object's position, originY the row at its base (the bottom edge of the picture).
#include <algorithm>
#include <cmath>

#include "artgen/art.h"
#include "artgen/colours.h"

namespace artgen {
namespace {

constexpr float PI = 3.14159265f;

struct Vec {
    float x, y, z;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(Vec a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Normalize(Vec a) { return a * (1.0f / std::sqrt(Dot(a, a))); }
Vec RotateZ(Vec a, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    return {a.x * c - a.y * s, a.x * s + a.y * c, a.z};
}

struct Blob {
    Vec centre;
    Vec radii;
    const Ramp* ramp;
    float tone;  // brightness of the material, 0..1
};

// The creature, facing +y, standing on z = 0. step is -1 or +1: which leg is forward.
std::vector<Blob> Creature(float step) {
    float leg = 4.0f * step, arm = -3.0f * step;
    return {
        {{0, 0, 30}, {15, 12, 16}, &CREATURE, 0.62f},       // body
        {{0, 5, 27}, {10, 8.5f, 11}, &CREATURE, 0.95f},     // belly
        {{0, 2, 46}, {11, 10, 9.5f}, &CREATURE, 0.66f},     // head
        {{0, 9.5f, 49}, {5.5f, 3.5f, 5.5f}, &GREY, 0.98f},  // eye
        {{0, 12.6f, 49}, {2.4f, 1.2f, 2.6f}, &RED, 0.9f},   // pupil
        {{0, 10.6f, 38}, {6.5f, 2.0f, 2.2f}, &RED, 0.12f},  // mouth
        {{-7.5f, 0, 56}, {2.4f, 2.4f, 6}, &STONE, 0.85f},   // horns
        {{7.5f, 0, 56}, {2.4f, 2.4f, 6}, &STONE, 0.85f},
        {{-16, 2 + arm, 32}, {4, 4.5f, 10}, &CREATURE, 0.5f},  // arms
        {{16, 2 - arm, 32}, {4, 4.5f, 10}, &CREATURE, 0.5f},
        {{-17, 5 + arm, 22}, {3, 3.5f, 3}, &STONE, 0.8f},  // claws
        {{17, 5 - arm, 22}, {3, 3.5f, 3}, &STONE, 0.8f},
        {{-7, leg, 10}, {5, 5, 10}, &CREATURE, 0.45f},  // legs
        {{7, -leg, 10}, {5, 5, 10}, &CREATURE, 0.45f},
        {{-7, 3 + leg, 2.5f}, {5, 7, 2.6f}, &CREATURE, 0.3f},  // feet
        {{7, 3 - leg, 2.5f}, {5, 7, 2.6f}, &CREATURE, 0.3f},
    };
}

// Dark outline around the opaque pixels, for a clear silhouette at any distance.
void Outline(Canvas& c, std::uint8_t colour) {
    Canvas copy = c;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            if (copy.At(x, y) != 0) continue;
            bool near = false;
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                int nx = x + dx, ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < c.width && ny < c.height && copy.At(nx, ny) != 0) near = true;
            }
            if (near) c.At(x, y) = colour;
        }
}

// How the model stands: turned by `turn` radians counter-clockwise (seen from +y), tilted
// back by `tilt` radians about the x axis through its feet, then lifted by `lift` and moved
// along y by `shiftY` (a body lying down rests on its back, in the middle of the picture).
struct Pose {
    float turn = 0;
    float tilt = 0;
    float lift = 0;
    float shiftY = 0;
};

Vec TiltX(Vec a, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    return {a.x, a.y * c - a.z * s, a.y * s + a.z * c};
}

// Ray-casts the model in `pose`, seen from +y, on a canvas `width` x `height`.
Canvas RenderModel(const std::vector<Blob>& model, Pose pose, int width, int height) {
    Canvas c(width, height);
    c.originX = width / 2;
    c.originY = height;
    const Vec light = Normalize({0.45f, 0.75f, 0.6f});
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px) {
            // The screen's right is -x in the world when looking along -y.
            float sx = static_cast<float>(px - width / 2) + 0.5f;
            float sz = static_cast<float>(height - py) - 0.5f;
            // The ray into the model's own frame: turned back, moved back, tilted back.
            Vec origin = RotateZ({-sx, 100.0f, sz}, -pose.turn);
            Vec dir = RotateZ({0, -1, 0}, -pose.turn);
            origin = TiltX(origin - Vec{0, pose.shiftY, pose.lift}, -pose.tilt);
            dir = TiltX(dir, -pose.tilt);
            float best = 1e9f;
            const Blob* hit = nullptr;
            Vec normal{0, 0, 1};
            for (const Blob& b : model) {
                Vec o = origin - b.centre;
                Vec os{o.x / b.radii.x, o.y / b.radii.y, o.z / b.radii.z};
                Vec ds{dir.x / b.radii.x, dir.y / b.radii.y, dir.z / b.radii.z};
                float A = Dot(ds, ds), B = 2.0f * Dot(os, ds), C = Dot(os, os) - 1.0f;
                float disc = B * B - 4.0f * A * C;
                if (disc < 0) continue;
                float t = (-B - std::sqrt(disc)) / (2.0f * A);
                if (t <= 0 || t >= best) continue;
                best = t;
                hit = &b;
                Vec p = o + dir * t;
                normal = {p.x / (b.radii.x * b.radii.x), p.y / (b.radii.y * b.radii.y), p.z / (b.radii.z * b.radii.z)};
            }
            if (!hit) continue;
            Vec n = RotateZ(TiltX(Normalize(normal), pose.tilt), pose.turn);
            float diffuse = std::max(0.0f, Dot(n, light));
            float shine = std::pow(std::max(0.0f, Dot(Normalize(light + Vec{0, 1, 0}), n)), 24.0f);
            float v = hit->tone * (0.3f + 0.8f * diffuse) + shine * 0.3f;
            c.At(px, py) = hit->ramp->At(v, px, py, 0.5f);
        }
    Outline(c, CREATURE.Exact(0));
    return c;
}

Canvas RenderModel(const std::vector<Blob>& model, float turn, int size) {
    return RenderModel(model, Pose{turn, 0, 0, 0}, size, size);
}

// The creature hit: reeling back, arms flung up, its eye screwed shut and its mouth open.
std::vector<Blob> Flinching() {
    std::vector<Blob> model = Creature(0.0f);
    model[3].radii.z = 1.6f;                 // the eye shut to a slit
    model[4].centre.y = 0.0f;                // the pupil hidden in the head
    model[5].radii = {5.0f, 2.4f, 4.2f};     // the mouth open
    model[5].tone = 0.05f;
    for (std::size_t i = 8; i <= 11; ++i) model[i].centre.z += 14.0f;  // arms and claws up
    return model;
}

Canvas Crystal(int glint) {
    Canvas c(32, 64);
    c.originX = 16;
    c.originY = 64;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 32; ++x) {
            float fx = static_cast<float>(x) - 15.5f;
            float top = 6.0f, shoulder = 20.0f, bottom = 54.0f;
            float fy = static_cast<float>(y);
            float half = fy < shoulder ? (fy - top) / (shoulder - top) * 10.0f
                         : fy < bottom ? 10.0f - (fy - shoulder) * 0.06f
                                       : 0.0f;
            if (fy >= bottom) {
                // A stone socket.
                float w = 13.0f - (fy - bottom) * 0.2f;
                if (std::fabs(fx) < w)
                    c.At(x, y) = STONE.At(0.5f - std::fabs(fx) / w * 0.3f + (y == 54 ? 0.2f : 0.0f), x, y);
                continue;
            }
            if (fy < top || std::fabs(fx) > half) continue;
            // Three facets: the left one lit, the middle bright, the right one in shadow.
            float facet = fx < -half * 0.35f ? 0.8f : fx > half * 0.35f ? 0.45f : 0.62f;
            float streak = ((x + y / 3) % 7 == 0) ? 0.15f : 0.0f;
            // A glint runs down the lit facet, a band a little lower at each step.
            if (glint > 0 && facet > 0.7f && std::fabs(fy - (8.0f + 12.0f * static_cast<float>(glint))) < 3.0f)
                streak += 0.35f;
            c.At(x, y) = GLOW.At(facet + streak - fy / 64.0f * 0.15f, x, y);
        }
    return c;
}

Canvas Ball(int frame) {
    Canvas c(16, 16);
    c.originX = 8;
    c.originY = 16;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            float dx = static_cast<float>(x) - 7.5f, dy = static_cast<float>(y) - 7.5f;
            float r = std::sqrt(dx * dx + dy * dy);
            float angle = std::atan2(dy, dx) + static_cast<float>(frame) * PI / 4.0f;
            float flare = 5.5f + 1.5f * std::sin(angle * 4.0f);
            if (r > flare) continue;
            float v = 1.0f - r / flare;
            c.At(x, y) = v > 0.55f ? LAMP : v > 0.3f ? GOLD.At(0.6f + v, x, y) : LAVA.At(0.5f + v, x, y);
        }
    return c;
}

// The explosion in three steps: a flash, a fireball, a puff of smoke.
Canvas Explosion(int step) {
    Canvas c(32, 32);
    c.originX = 16;
    c.originY = 28;
    const float radius[] = {7.0f, 13.0f, 15.0f};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            float dx = static_cast<float>(x) - 15.5f, dy = static_cast<float>(y) - 15.5f;
            float r = std::sqrt(dx * dx + dy * dy);
            float n = Fbm(static_cast<float>(x) / 32.0f, static_cast<float>(y) / 32.0f, 4, 4, 3, 401 + step);
            float edge = radius[step] * (0.75f + n * 0.5f);
            if (r > edge) continue;
            float v = 1.0f - r / edge;
            if (step == 0)
                c.At(x, y) = v > 0.4f ? LAMP : GOLD.At(0.7f + v, x, y);
            else if (step == 1)
                c.At(x, y) = v > 0.6f ? GOLD.At(0.9f, x, y) : LAVA.At(0.35f + v * 1.1f + (n - 0.5f) * 0.4f, x, y);
            else {
                if (Hash2(x, y, 409) < 0.25f + (1.0f - v) * 0.3f) continue;  // the smoke breaks up
                c.At(x, y) = v > 0.65f ? LAVA.At(0.4f, x, y) : GREY.At(0.2f + v * 0.4f + (n - 0.5f) * 0.3f, x, y);
            }
        }
    return c;
}

}  // namespace

std::vector<Art> SpriteArt() {
    std::vector<Art> art;
    for (int frame = 0; frame < 2; ++frame) {
        std::vector<Blob> model = Creature(frame == 0 ? 1.0f : -1.0f);
        for (int d = 0; d <= 8; ++d) {
            std::string name = std::string(frame == 0 ? "MONA" : "MONB") + std::to_string(d);
            art.push_back({name, RenderModel(model, static_cast<float>(d) * PI / 8.0f, 64), true});
        }
    }
    // The walker that answers a shot: flinching (seen from the front: it turns to face the
    // shooter), falling back, and down on its back, seen from the side.
    art.push_back({"MONF", RenderModel(Flinching(), Pose{0, 0.3f, 0, 0}, 64, 64), true});
    art.push_back({"MOND1", RenderModel(Creature(0.0f), Pose{PI / 2, 0.8f, 2, 18}, 80, 64), true});
    art.push_back({"MOND2", RenderModel(Creature(0.0f), Pose{PI / 2, PI / 2, 12, 28}, 80, 64), true});
    art.push_back({"CRYSTAL", Crystal(0), true});
    art.push_back({"CRYSTAL2", Crystal(1), true});
    art.push_back({"CRYSTAL3", Crystal(2), true});
    art.push_back({"CRYSTAL4", Crystal(3), true});
    art.push_back({"BALL1", Ball(0), true});
    art.push_back({"BALL2", Ball(1), true});
    for (int i = 0; i < 3; ++i) art.push_back({"EXPL" + std::to_string(i + 1), Explosion(i), true});
    return art;
}

}  // namespace artgen
