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

std::string Format(const char* format, long long a = 0, long long b = 0, long long c = 0, long long d = 0) {
    char line[160];
    std::snprintf(line, sizeof line, format, a, b, c, d);
    return line;
}

// Waits while F2 reads as `held`; false when no more input can come.
bool WaitWhileF2(bool held) {
    while ((keyState[KEY_F2] != 0) == held)
        if (!WaitInput()) return false;
    return true;
}

}  // namespace

std::string DebugScreenText() {
    std::string text = "ZAV Debug screen. Press [F2] to go back.\n\n";
    const HeapFigures heap = PlatformHeapFigures();
    text += "General data:\n";
    text += Format("    Heap info: Entries: %lld, Used: %lldK, Free: %lldK\n",
                   static_cast<long long>(heap.usedBlocks + heap.freeBlocks),
                   static_cast<long long>(heap.usedBytes >> 10), static_cast<long long>(heap.freeBytes >> 10));
    text += Format("    Total frames drawn: %lld\n", framesDrawn);
    text += Format("    FPS: %lld\n", fps);
    text += Format("    TU:  %lld\n", tu);
    text += Format("    RTE: %lld\n", rteCount);
    text += "\nLast frame data:\n";
    const RenderFigures figures = LastRenderFigures();
    text += Format("    NumVDraws: %lld, NumMLines: %lld\n", figures.vdraws, figures.maskedLines);
    text += "\nPlayer's data:\n";
    const Object* player = playerView ? playerView->object : nullptr;
    if (player && player->position) {
        text += Format("    X=%lld, Y=%lld, H=%lld, Angle=%lld\n", player->position->x >> 16,
                       player->position->y >> 16, player->z >> 16, player->angle * 90 / 512);
    } else {
        text += "    X=0, Y=0, H=0, Angle=0\n";
    }
    text += Format("Walls: %lld\n", walls.count);
    text += Format("Objs:  %lld\n", objects.count);
    text += Format("Total PICs: %lld\n", pictures.count);
    text += Format("Count: W=%lld, R=%lld, P=%lld\n", figures.walls, figures.regions, figures.points);
    return text;
}

void ShowDebugScreen() {
    StopFrameTiming();
    SetTextMode();
    ConsoleWrite(DebugScreenText());
    if (WaitWhileF2(true) && WaitWhileF2(false)) WaitWhileF2(true);
    SetGraphicsMode();
    StartFrameTiming();
}
