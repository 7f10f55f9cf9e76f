#include "render/views.h"

#include <algorithm>
#include <cstring>

#include "platform/video.h"
#include "render/drawlist.h"
#include "render/flats.h"
#include "render/sprites.h"
#include "render/texels.h"
#include "render/walls.h"
#include "world/fixmath.h"
#include "world/frametime.h"
#include "world/memory.h"
#include "world/messages.h"
#include "world/palette.h"
#include "world/textures.h"
#include "world/zone.h"

std::uint16_t maxViewWidth;
std::uint16_t maxViewHeight;
Fixed aspectCorrection;
SpanDraw* rowSpans;
ClipLevel clipLevels[CLIP_LEVEL_SLOTS];
std::int32_t levelCount;
ClipLevel* currentLevel;
View* currentView;

Fixed cameraX;
Fixed cameraY;
Fixed viewCos;
Fixed viewSin;
Fixed skyColumn;
std::int32_t lastSkyColumn;
ColumnDraw skyDraw;
std::uint8_t skyBlack;

const std::uint8_t* viewShadeMaps;
std::int32_t viewShadeLimit;

Stamp renderStamp;
std::int32_t wallsVisited;
std::int32_t regionsVisited;
std::int32_t pointsTransformed;

std::int16_t probeX = -1;
std::int16_t probeY = -1;
std::int32_t probeColumn;
std::int32_t probeRow;
std::int32_t probeActive;
std::uint16_t probeKind;
void* probeEntity;
Fixed probeDepth;

#if defined(ZAV_TEST_BUILD)
std::int64_t unwrittenViewPixels;
Stamp firstUnwrittenFrame = -1;
#endif

namespace {

ColumnClip* clipStore;

#if defined(ZAV_TEST_BUILD)
void CountUnwrittenPixels(const View* view) {
    std::int64_t count = 0;
    for (std::int32_t y = 0; y < view->height; ++y) {
        if (y == view->horizonRow) continue;
        const std::uint8_t* row = view->rows[y];
        count += std::count(row, row + view->width, VIEW_TEST_FILL);
    }
    if (count > 0 && firstUnwrittenFrame < 0) firstUnwrittenFrame = framesDrawn;
    unwrittenViewPixels += count;
}
#endif

// The palette entry nearest to black: what a zone without a sky shows.
std::uint8_t DarkestColour() {
    int best = 0;
    int bestSum = 1 << 30;
    for (int i = 0; i < 256; ++i) {
        int sum = palette[i * 3] + palette[i * 3 + 1] + palette[i * 3 + 2];
        if (sum < bestSum) {
            bestSum = sum;
            best = i;
        }
    }
    return static_cast<std::uint8_t>(best);
}

}  // namespace

const Picture* SkyPicture() {
    if (!skyTexture.texture || skyPeriod <= 0) return nullptr;
    const Picture* picture = skyTexture.picture;
    return PictureDrawable(picture) ? picture : nullptr;
}

void SelectViewShading() {
    std::int32_t level = currentView ? currentView->lightLevel : 0;
    level = std::clamp<std::int32_t>(level, 0, std::clamp<std::int32_t>(lightLevels, 1, 32) - 1);
    viewShadeMaps = levelMaps[level];
    viewShadeLimit = std::max<std::int32_t>(shadesPerLevel, 1) - 1;
}

void InitViewSystem(std::int32_t maxWidth, std::int32_t maxHeight) {
    maxViewWidth = static_cast<std::uint16_t>(maxWidth);
    maxViewHeight = static_cast<std::uint16_t>(maxHeight);
    Fixed t = FixDiv(IntToFixed(320), IntToFixed(240));
    Fixed s = FixDiv(IntToFixed(maxWidth), IntToFixed(maxHeight));
    aspectCorrection = FixDiv(t, s);

    if (rowSpans) MemFree(rowSpans);
    rowSpans = static_cast<SpanDraw*>(EngineAlloc(static_cast<std::int64_t>(maxViewHeight) * sizeof(SpanDraw)));

    if (clipStore) MemFree(clipStore);
    clipStore = static_cast<ColumnClip*>(
        EngineAlloc(static_cast<std::int64_t>(CLIP_LEVEL_SLOTS) * maxViewWidth * sizeof(ColumnClip)));
    for (int i = 0; i < CLIP_LEVEL_SLOTS; ++i) clipLevels[i].clip = clipStore + i * maxViewWidth;

    drawListHead.firstColumn = drawListHead.endColumn = DRAW_LIST_HEAD_COLUMN;
    drawListTail.firstColumn = drawListTail.endColumn = DRAW_LIST_TAIL_COLUMN;
    ResetDrawList();

    probeX = -1;
    probeY = -1;
}

void ConfigureView(View* view) {
    // A view is never larger than the screen the view system was set up for (its work
    // areas are sized for that), and never smaller than 2 x 2 (the projection halves it).
    if (maxViewWidth >= 2 && view->width > maxViewWidth) view->width = static_cast<std::int16_t>(maxViewWidth);
    if (maxViewHeight >= 2 && view->height > maxViewHeight) view->height = static_cast<std::int16_t>(maxViewHeight);
    view->width = std::max<std::int16_t>(view->width, 2);
    view->height = std::max<std::int16_t>(view->height, 2);

    std::int32_t width = view->width;
    std::int32_t height = view->height;
    std::int32_t size = width * height;
    if (!view->pixels || view->pixelsSize != size) {
        view->pixelsSize = size;
        if (view->pixels) {
            MemFree(view->pixels);
            view->pixels = nullptr;
            MarkTextureDrawn(&backdropTexture);
            PaintBackdrop();
        }
        view->pixels = static_cast<std::uint8_t*>(EngineAlloc(size));
        if (view->rows) MemFree(view->rows);
        view->rows = static_cast<std::uint8_t**>(EngineAlloc(static_cast<std::int64_t>(height) * sizeof(std::uint8_t*)));

        view->focalLength = (width >> 1) * 90203;
        view->focalLengthY = FixMul(view->focalLength, aspectCorrection);
        view->frustumSlope = FixDiv(IntToFixed(width) >> 1, view->focalLength);
        const Picture* sky = skyTexture.texture ? skyTexture.picture : nullptr;
        view->skyRowStep = sky ? FixDiv(IntToFixed(sky->height), IntToFixed(2 * height)) : 0;
        view->skyStep = FixMul(FixDiv(FIELD_OF_VIEW, IntToFixed(width)), skyColumnsPerAngle);
        view->overlayScaleX = FixDiv(IntToFixed(maxViewWidth), IntToFixed(width));
        view->overlayScaleY = FixDiv(IntToFixed(maxViewHeight), IntToFixed(height));

        for (std::int32_t y = 0; y < height; ++y) view->rows[y] = view->pixels + y * width;
    }
    view->pitch = std::clamp<std::int16_t>(view->pitch, -127, 128);
    view->horizonRow = static_cast<std::int16_t>((height * (view->pitch + 127)) >> 8);
}

void BeginViewFrame() {
    View* v = currentView;
    Object* o = v->object;
    maskedLineCount = 0;
    SelectViewShading();

    MarkTextureDrawn(&skyTexture);
    const Picture* sky = SkyPicture();
    if (sky) {
        std::int32_t a = -static_cast<std::int32_t>(o->angle) - v->angleOffset - HALF_FIELD_OF_VIEW;
        std::int32_t r = a % skyPeriod;
        if (r < 0) r += skyPeriod;
        skyColumn = FixMul(IntToFixed(r), skyColumnsPerAngle);
        skyDraw.shade = ShadeMap(skyShade[std::clamp<std::int32_t>(v->lightLevel, 0, 31)]);
        skyDraw.mask = static_cast<std::uint16_t>((1 << WrapShift(*sky)) - 1);
        skyDraw.vStep = v->skyRowStep;
    } else {
        skyColumn = 0;
        skyBlack = DarkestColour();
        skyDraw.shade = nullptr;
        skyDraw.mask = 0;
        skyDraw.vStep = 0;
    }
    lastSkyColumn = 0;
    skyDraw.stride = static_cast<std::uint16_t>(v->width);
    skyDraw.translucent = 0;

    for (std::int32_t y = 0; y < v->height; ++y) rowSpans[y].region = nullptr;

    levelCount = 1;
    currentLevel = &clipLevels[0];
    currentLevel->closedColumns = 0;
    currentLevel->region = o->region;
    currentLevel->excludedRegion = nullptr;
    for (std::int32_t x = 0; x < v->width; ++x) {
        currentLevel->clip[x].top = 0;
        currentLevel->clip[x].bottom = v->height;
    }

    cameraX = o->position->x;
    cameraY = o->position->y;
    Angle b = static_cast<Angle>(-o->angle - v->angleOffset);
    viewCos = FixCos(b);
    viewSin = FixSin(b);

    probeColumn = probeX - v->screenX;
    probeRow = probeY - v->screenY;
    probeActive = (probeColumn > 0 && probeColumn < v->width && probeRow > 0 && probeRow < v->height) ? 1 : 0;
}

void RenderView(View* view) {
    currentView = view;
#if defined(ZAV_TEST_BUILD)
    std::memset(view->pixels, VIEW_TEST_FILL, static_cast<std::size_t>(view->pixelsSize));
#endif
    if (view->object && view->object->position && view->object->region) {
        BeginViewFrame();
        for (std::int32_t i = 0; i < levelCount; ++i) {
            currentLevel = &clipLevels[i];
            renderStamp += 1;
            ResetDrawList();
            ForgetLinkLevels();
            VisitRegion(currentLevel->region);
            for (;;) {
                if (currentLevel->closedColumns >= view->width) break;
                VDraw* node = PickNearestNode();
                if (!node) break;
                if (node->flags & NODE_OBJECT)
                    DrawSprite(node);
                else if (node->flags & NODE_TWO_SIDED)
                    DrawTwoSidedWall(node);
                else
                    DrawSolidWall(node);
            }
        }
        DrawQueuedSprites();
    }
#if defined(ZAV_TEST_BUILD)
    CountUnwrittenPixels(view);
#endif
    SendMessage(view->handler, view, MSG_DRAW, nullptr);
    if (view->screenX >= 0 && view->screenY >= 0) BlitView(view);
}

void RenderAllViews() {
    pointsTransformed = 0;
    regionsVisited = 0;
    wallsVisited = 0;
    probeEntity = nullptr;
    probeKind = PROBE_NOTHING;
    probeDepth = 0;

    // Stamps only ever grow: a frame's stamps start at framesDrawn x 128 unless the
    // previous frame (with more than eight views) already went past that.
    renderStamp = std::max<Stamp>(renderStamp, framesDrawn << 7);
    for (std::int32_t i = 0; i < views.count; ++i) {
        View* view = views.at<View>(i);
        if (view->pixels) RenderView(view);
        renderStamp += 16;
    }
    framesDrawn += 1;
    measuredFrames += FIX_ONE;
}

void SetProbePoint(std::int16_t x, std::int16_t y) {
    probeX = x;
    probeY = y;
}

std::uint16_t GetProbeResult(void** entityOut, Fixed* depthOut) {
    if (entityOut) *entityOut = probeEntity;
    if (depthOut) *depthOut = probeDepth;
    return probeKind;
}

void ReleaseViewSystem() {
    MemFree(rowSpans);
    rowSpans = nullptr;
    MemFree(clipStore);
    clipStore = nullptr;
    for (int i = 0; i < CLIP_LEVEL_SLOTS; ++i) clipLevels[i].clip = nullptr;
}
