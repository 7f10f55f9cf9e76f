// Small zones built in memory for the renderer tests: the simulation tests' world
// builder plus a palette, pictures, textures and configured camera views.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <vector>

#include "base/fatal.h"
#include "render/drawlist.h"
#include "render/sprites.h"
#include "render/testing.h"
#include "render/views.h"
#include "sim/world_builder.h"
#include "world/palette.h"
#include "world/zone.h"

constexpr std::uint8_t UNWRITTEN = 0xFF;  // no picture, map or mix entry produces it

// FNV-1a over a byte range: the golden hashes of rendered frames.
inline std::uint64_t Fnv1a(const std::uint8_t* bytes, std::size_t size) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

struct RenderWorld : SimWorld {
    std::vector<std::uint8_t> shadingStorage;
    std::deque<Picture> pictureStore;
    std::deque<std::vector<std::uint8_t>> pixelStore;
    std::deque<Texture> textureStore;
    std::deque<FrameSet> frameSetStore;
    std::deque<TextureStep> stepStore;

    static constexpr int LEVELS = 2;
    static constexpr int SHADES = 16;

    void SetUp() override {
        SimWorld::SetUp();
        InitViewSystem(320, 200);
        SetUpPalette();
        skyTexture = TextureRef{};
        backdropTexture = TextureRef{};
        skyPeriod = 0;
        skyColumnsPerAngle = 0;
        framesDrawn = 0;
        RC().maskedLineCount = 0;
        ResetDrawList(RC());
    }

    // The frame driver's render context, which the tests draw with.
    static RenderContext& RC() { return FrameRenderContext(); }

    void TearDown() override {
        skyTexture = TextureRef{};
        for (auto& map : levelMaps) map = nullptr;
        mixTable = nullptr;
        SimWorld::TearDown();
    }

    // Map s of level l darkens colour c to c x (32 - s - l) / 32; colour 0 stays 0.
    // The mix table averages. Colours 0..254 only, so UNWRITTEN never comes out.
    void SetUpPalette() {
        const std::size_t size = LEVELS * SHADES * 256 + 65536;
        shadingStorage.assign(size + 256, 0);
        std::uintptr_t base = reinterpret_cast<std::uintptr_t>(shadingStorage.data());
        std::uint8_t* aligned = shadingStorage.data() + ((256 - base % 256) % 256);
        for (int l = 0; l < LEVELS; ++l) {
            levelMaps[l] = aligned + l * SHADES * 256;
            for (int s = 0; s < SHADES; ++s)
                for (int c = 0; c < 256; ++c)
                    levelMaps[l][s * 256 + c] = static_cast<std::uint8_t>(std::min(254, c * (32 - s - l) / 32));
        }
        mixTable = aligned + LEVELS * SHADES * 256;
        for (int s = 0; s < 256; ++s)
            for (int d = 0; d < 256; ++d) mixTable[s * 256 + d] = static_cast<std::uint8_t>(std::min(254, (s + d) / 2));
        lightLevels = LEVELS;
        shadesPerLevel = SHADES;
        for (int i = 0; i < 256; ++i) palette[i * 3] = palette[i * 3 + 1] = palette[i * 3 + 2] = static_cast<std::uint8_t>(i / 4);
        std::memset(skyShade, 0, sizeof skyShade);
    }

    // A picture whose texel (column x, row y) is colour(x, y).
    Picture* MakePicture(std::int16_t width, std::int16_t height, std::int16_t shift,
                         const std::function<std::uint8_t(int, int)>& colour) {
        pixelStore.emplace_back(static_cast<std::size_t>(width) * height);
        std::vector<std::uint8_t>& px = pixelStore.back();
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y) px[static_cast<std::size_t>(x * height + y)] = colour(x, y);
        Picture& p = pictureStore.emplace_back();
        p = Picture{};
        p.width = width;
        p.height = height;
        p.heightShift = shift;
        p.pixels = px.data();
        p.useCount = 1;
        return &p;
    }

    // A still texture (or one with a picture per direction) already counted as loaded.
    TextureRef MakeRef(std::vector<Picture*> directions, std::vector<std::uint8_t> mirrored = {}) {
        FrameSet& set = frameSetStore.emplace_back();
        set = FrameSet{};
        for (int d = 0; d < TEXTURE_DIRECTIONS; ++d) {
            set.pictures[d] = directions[static_cast<std::size_t>(d) % directions.size()];
            set.mirrored[d] = mirrored.empty() ? 0 : mirrored[static_cast<std::size_t>(d) % mirrored.size()];
        }
        TextureStep& step = stepStore.emplace_back();
        step = TextureStep{&set, 0, nullptr};
        step.next = &step;
        Texture& t = textureStore.emplace_back();
        t = Texture{};
        t.frameSetCount = 1;
        t.lastDrawn = 0;
        for (auto& action : t.actions) action = &step;
        t.steps = &step;
        t.frameSets = &set;
        t.stepCount = 1;
        return TextureRef{&t, &step, set.pictures[0], 0, 0};
    }
    TextureRef MakeRef(Picture* picture) { return MakeRef(std::vector<Picture*>{picture}); }

    // A view carried by `carrier`, configured as the zone loader does.
    View* AddCamera(Object* carrier, std::int16_t width = 320, std::int16_t height = 200) {
        auto* v = static_cast<View*>(TableNewEntry(views));
        *v = View{};
        v->object = carrier;
        v->width = width;
        v->height = height;
        v->screenX = -1;
        v->screenY = -1;
        v->shadeDistance = U(16);
        v->eyeHeight = FixMul(carrier->height, 52428);
        ConfigureView(v);
        return v;
    }

    // One frame as the main loop draws it: the tick's view rays, then every view, each
    // filled with UNWRITTEN first.
    void RenderFrame() {
        TickWorld();
        for (std::int32_t i = 0; i < views.count; ++i) {
            View* v = views.at<View>(i);
            std::memset(v->pixels, UNWRITTEN, static_cast<std::size_t>(v->pixelsSize));
        }
        RenderAllViews();
    }

    // Makes `view` the current view and sets up its frame, as RenderView does first.
    RenderContext& BeginFrameOf(View* view) {
        TickWorld();
        RenderContext& rc = RC();
        rc.view = view;
        BeginViewFrame(rc);
        rc.renderStamp += 1;
        ResetDrawList(rc);
        return rc;
    }
};

// Runs `body` and returns the fatal error's console text ("" when none was raised).
template <typename F>
std::string FatalTextOf(F body) {
    try {
        body();
    } catch (const FatalErrorException& e) {
        return e.message();
    }
    return "";
}
