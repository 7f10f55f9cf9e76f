// The debug screen.
#include "shell/debugscreen.h"

#include <cstdio>

#include "platform/console.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "render/views.h"
#include "shell/inputfeed.h"
#include "shell/timing.h"
#include "world/handlers.h"
#include "world/memory.h"
#include "world/zone.h"

namespace {

// The arguments are all long long, so each conversion in a format must be %lld. Unused trailing
// arguments are ignored, and a line over 159 characters is cut.
std::string Format(const char* format, long long a = 0, long long b = 0, long long c = 0, long long d = 0) {
    char line[160];
    std::snprintf(line, sizeof line, format, a, b, c, d);
    return line;
}

// The waits of an open screen: until F2 is released (the press that opened it ends),
// then until it is pressed, then until it is released again.
enum DebugWait : std::uint8_t { WAIT_NONE, WAIT_RELEASE, WAIT_PRESS, WAIT_LAST_RELEASE };
// Kept between calls, so a screen can stay open over several frames; WAIT_NONE also means closed.
DebugWait wait = WAIT_NONE;

// Passes every wait whose end has come; true when none is left.
bool WaitsOver() {
    // Neighbouring waits need opposite states of F2, so one unchanged key state ends at most one
    // of them, and the next round returns.
    for (;;) {
        const bool held = keyState[KEY_F2] != 0;
        if (wait == WAIT_RELEASE && !held)
            wait = WAIT_PRESS;
        else if (wait == WAIT_PRESS && held)
            wait = WAIT_LAST_RELEASE;
        else if (wait == WAIT_LAST_RELEASE && !held)
            wait = WAIT_NONE;
        else
            return wait == WAIT_NONE;
    }
}

void CloseDebugScreen() {
    wait = WAIT_NONE;
    SetGraphicsMode();
    StartFrameTiming();
}

}  // namespace

std::string DebugScreenText() {
    std::string text = "ZAV Debug screen. Press [F2] to go back.\n\n";
    const HeapFigures heap = PlatformHeapFigures();
    text += "General data:\n";
    // The shift by 10 turns bytes into whole K, rounded down: 5000 bytes show as 4K.
    text += Format("    Heap info: Entries: %lld, Used: %lldK, Free: %lldK\n",
                   static_cast<long long>(heap.usedBlocks + heap.freeBlocks),
                   static_cast<long long>(heap.usedBytes >> 10), static_cast<long long>(heap.freeBytes >> 10));
    text += Format("    Total frames drawn: %lld\n", frameTime.framesDrawn);
    text += Format("    FPS: %lld\n", frameTime.fps);
    text += Format("    TU:  %lld\n", frameTime.tu);
    text += Format("    RTE: %lld\n", world.rteCount);
    text += "\nLast frame data:\n";
    const RenderFigures figures = LastRenderFigures();
    text += Format("    NumVDraws: %lld, NumMLines: %lld\n", figures.vdraws, figures.maskedLines);
    text += "\nPlayer's data:\n";
    const Object* player = world.playerView ? world.playerView->object : nullptr;
    if (player && player->position) {
        // Positions are 16.16 fixed point, so the shift leaves whole units: 98304 (1.5) shows as
        // 1. The angle is multiplied before it is divided, as 90 / 512 alone would be 0 in
        // integers: 512 shows as 90 degrees.
        text += Format("    X=%lld, Y=%lld, H=%lld, Angle=%lld\n", player->position->x >> 16, player->position->y >> 16,
                       player->z >> 16, player->angle * 90 / 512);
    } else {
        text += "    X=0, Y=0, H=0, Angle=0\n";
    }
    text += Format("Walls: %lld\n", world.walls.count);
    text += Format("Objs:  %lld\n", world.objects.count);
    text += Format("Total PICs: %lld\n", world.pictures.count);
    text += Format("Count: W=%lld, R=%lld, P=%lld\n", figures.walls, figures.regions, figures.points);
    return text;
}

// The figures are taken once, here, and stand still while the screen is open.
void OpenDebugScreen() {
    StopFrameTiming();
    SetTextMode();
    ConsoleWrite(DebugScreenText());
    wait = WAIT_RELEASE;
}

bool DebugScreenOpen() { return wait != WAIT_NONE; }

bool AdvanceDebugScreen() {
    // Lets the tick loop call this on every tick, whether or not F2 has opened the screen.
    if (wait == WAIT_NONE) return true;
    // No more input can come: the screen closes.
    if (WaitsOver() || !WaitInput() || WaitsOver()) {
        CloseDebugScreen();
        return true;
    }
    // The wait reached is kept, and the next call goes on from it.
    return false;
}

void ShowDebugScreen() {
    OpenDebugScreen();
    while (!AdvanceDebugScreen()) {}
}
