/*
 * Copies the run's state out of the globals into one value and writes it back. Restoring depends
 * on order: the world goes first, since that may load a zone, and the shell's state is then
 * written over whatever the load left. Buffers behind pointers, such as the screen and the scale
 * table, are kept by content and go back only into a live buffer of equal size.
 */
#include "shell/snapshot.h"

#include <algorithm>
#include <cstring>

#include "platform/timer.h"
#include "platform/video.h"
#include "render/views.h"
#include "shell/engine.h"
#include "shell/interpolation.h"
#include "shell/level.h"
#include "world/memory.h"

namespace {

std::size_t ScreenSize() { return static_cast<std::size_t>(ScreenWidth()) * static_cast<std::size_t>(ScreenHeight()); }

void ReloadZone(const char* name) {
    StopFrameTiming();
    LoadZone(name);
}

}  // namespace

Snapshot TakeSnapshot() {
    Snapshot s;
    s.world = TakeWorldSnapshot({&viewBehaviours.gunOverlay, &viewBehaviours.helpOverlay, &viewBehaviours.logoOverlay});
    s.frameTime = frameTime;
    if (frameTime.frameScaleTable)
        s.frameScale.assign(frameTime.frameScaleTable, frameTime.frameScaleTable + FRAME_SCALE_ENTRIES);
    s.rateMeasure = rateMeasure;
    s.tickClock = tickClock;
    s.controls = controls;
    s.viewBehaviours = viewBehaviours;
    if (Screen.pixels) s.screen.assign(Screen.pixels, Screen.pixels + ScreenSize());
    s.devices = SaveInputDevices();
    s.timer = SaveTimer();
    s.pass = FramesRun();
    s.feed = CurrentFeedPosition();
    s.game = KeepGame();
    return s;
}

void RestoreSnapshot(const Snapshot& s) {
    // A zone loaded again tells its behaviours it starts: the view behaviours' state is
    // written back after it.
    TextureRef gun{}, help{}, logo{};
    RestoreWorldSnapshot(s.world, ReloadZone, {&gun, &help, &logo});
    viewBehaviours = s.viewBehaviours;
    PutGame(s.game);
    // The assignment of viewBehaviours brought back the references as they were when the snapshot
    // was taken; those the world restore has just filled in replace them.
    viewBehaviours.gunOverlay = gun;
    viewBehaviours.helpOverlay = help;
    viewBehaviours.logoOverlay = logo;
    // Each view made ready for its restored size, then showing what it showed.
    for (std::int32_t i = 0; i < world.views.count; ++i) {
        View* view = world.views.at<View>(i);
        ConfigureView(view);
        const std::vector<std::uint8_t>& pixels = s.world.viewPixels.at(static_cast<std::size_t>(i));
        if (view->pixels && static_cast<std::size_t>(view->pixelsSize) == pixels.size())
            std::copy(pixels.begin(), pixels.end(), view->pixels);
    }
    // The struct copy would also bring the snapshot's old table pointer, so the live one is held
    // across it and only the entries are copied.
    Fixed* scale = frameTime.frameScaleTable;
    frameTime = s.frameTime;
    frameTime.frameScaleTable = scale;
    if (scale && s.frameScale.size() == static_cast<std::size_t>(FRAME_SCALE_ENTRIES))
        std::copy(s.frameScale.begin(), s.frameScale.end(), scale);
    // This also brings back timingActive, which ReloadZone clears through StopFrameTiming.
    rateMeasure = s.rateMeasure;
    tickClock = s.tickClock;
    // The restart count has just gone back to an earlier value, so it cannot be relied on to show
    // that kept poses are stale.
    ForgetPoses();
    controls = s.controls;
    WantMouse(controls.mouseMode != 0);
    // A 320 x 200 screen keeps 64000 bytes; at 640 x 400 the sizes differ and the copy is skipped.
    if (Screen.pixels && s.screen.size() == ScreenSize()) std::copy(s.screen.begin(), s.screen.end(), Screen.pixels);
    RestoreInputDevices(s.devices);
    RestoreTimer(s.timer);
    SetFramesRun(s.pass);
    SetFeedPosition(s.feed);
}
