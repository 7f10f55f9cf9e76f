// A small in-memory world for the shell's tests: the graphics mode, engine memory,
// generated maths tables, the view system, and one player view with its object.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "platform/keyboard.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "render/views.h"
#include "shell/controls.h"
#include "shell/engine.h"
#include "shell/timing.h"
#include "world/fixmath.h"
#include "world/handlers.h"
#include "world/memory.h"
#include "world/zone.h"

struct EngineFixture : ::testing::Test {
    View* view = nullptr;
    Object* player = nullptr;
    // Optional so that SetUp and TearDown decide when the engine starts and stops, not the
    // fixture's own construction.
    std::optional<EngineScope> engine;

    // The engine comes first because AddView takes its entry from world.views. Keys, mouse and
    // control latches are globals that outlive a test, so they are reset here as well.
    void SetUp() override {
        EngineParts parts;
        parts.graphicsMode = true;
        parts.behaviours = false;
        parts.mathTables = MathTables::GENERATED;
        parts.viewWidth = 320;
        parts.viewHeight = 200;
        engine.emplace(std::move(parts));
        std::memset(keyState, 0, sizeof keyState);
        view = AddView(0, 0, 320, 200);
        player = view->object;
        world.playerView = view;
        controls.quitRequested = 0;
        controls.mouseMode = 0;
        mousePresent = 0;
        controls.mouseLook = 0;
        tickCount = 0;
        ResetControlState();
    }

    void TearDown() override {
        // Cleared before the engine goes, so the global is not left pointing at this test's view.
        world.playerView = nullptr;
        std::memset(keyState, 0, sizeof keyState);
        engine.reset();
    }

    // Makes a view with its own object and position. It leaves world.playerView alone, so a second
    // view does not become the player's. ConfigureView runs last because the window has to be
    // filled in by then.
    View* AddView(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h) {
        auto* v = static_cast<View*>(TableNewEntry(world.views));
        auto* o = NewObject();
        o->position = NewPoint();
        v->object = o;
        v->screenX = x;
        v->screenY = y;
        v->width = w;
        v->height = h;
        v->shadeDistance = 256 * FIX_ONE;
        ConfigureView(v);
        return v;
    }
};
