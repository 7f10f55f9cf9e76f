// The world's records: points, tracks, regions, walls, objects, views, and the
// texture, picture and handler records they refer to. Fields are in storage order.
//
// On a 64-bit host the behaviour block words are std::intptr_t (some behaviours keep a
// record reference in them), and the renderer's per-pass stamps are 64-bit so they never
// wrap. What the renderer derives for a record (view-space points, visit stamps) is its
// own, kept by record id (world/memory.h), not in the record.
#pragma once
#include <cstdint>

#include "base/fixed.h"

struct Texture;
struct TextureStep;
struct FrameSet;
struct Picture;
struct Handler;
struct Region;
struct Wall;
struct Object;
struct View;
struct Track;

using Stamp = std::int64_t;       // render-pass and frame stamps
using BlockWord = std::intptr_t;  // behaviour block words

// ---- Messages (one bit each) ----
enum : std::uint32_t {
    MSG_INIT = 1,
    MSG_DONE = 2,
    MSG_TICK = 16,
    MSG_DRAW = 32,
    MSG_TRIGGER = 64,
    MSG_HIT_WALL = 256,
    MSG_CONTACT = 512,
    MSG_HIT_FLOOR = 1024,
    MSG_HIT_CEILING = 2048,
    MSG_ENTER = 4096,
    MSG_LEAVE = 8192,
};

// ---- Object command bits ----
enum : std::uint32_t {
    CMD_FIRE = 0x001,
    CMD_RUN = 0x008,
    CMD_FORWARD = 0x010,
    CMD_BACKWARD = 0x020,
    CMD_STRAFE_LEFT = 0x040,
    CMD_STRAFE_RIGHT = 0x080,
    CMD_UP = 0x100,
    CMD_DOWN = 0x200,
    CMD_TURN_LEFT = 0x400,
    CMD_TURN_RIGHT = 0x800,
    CMD_REMOVE = 0x10000000,
};

// ---- Record flags ----
constexpr std::uint32_t FLAG_FULL_BRIGHT = 0x04000000;

enum : std::uint32_t {
    POINT_FREE_X = 0x1,
    POINT_FREE_Y = 0x2,
    POINT_MOVING = 0x4,
};

enum : std::uint32_t {
    REGION_OPEN_FLOOR = 0x10,
    REGION_OPEN_CEILING = 0x20,
};

enum : std::uint32_t {
    WALL_MASKED = 0x1,
    WALL_NO_PASSAGE = 0x2,
    WALL_MOVABLE = 0x4,
    WALL_TRANSLUCENT = 0x8,
};

enum : std::uint32_t {
    OBJ_NO_MOTION = 0x1,
    OBJ_FLYING = 0x2,
    OBJ_NO_FRICTION = 0x4,
    OBJ_STOP_ON_HIT = 0x8,
    OBJ_HIT_WALLS = 0x10,
    OBJ_SOLID = 0x20,
    OBJ_IGNORE_MOVABLE = 0x40,
    OBJ_TRANSLUCENT = 0x100,
};

// Handle through which regions, walls, objects and the zone refer to animated textures.
struct TextureRef {
    Texture* texture;   // null = draw nothing ("NO_NAME")
    TextureStep* step;  // current animation step
    Picture* picture;   // current picture
    Fixed timer;        // TU left in the current step
};

// Forward, side, vertical (Fixed) and turn (Fixed angle).
struct MotionVector {
    std::int32_t forward;
    std::int32_t side;
    std::int32_t vertical;
    std::int32_t turn;
};

// (Where a point lies in a view's space is the renderer's own, kept by the point's id.)
struct Point {
    std::uint32_t flags;
    Fixed x;
    Fixed y;
    std::int16_t trackStep;
    Fixed stepTimer;
    Point* nextLinked;
    Track* track;
};

constexpr int TRACK_MAX_STEPS = 32;

struct Track {
    std::int16_t stepCount;
    Fixed stepTime;
    std::int16_t stepDx[TRACK_MAX_STEPS];
    std::int16_t stepDy[TRACK_MAX_STEPS];
};

struct Region {
    std::uint32_t flags;
    Fixed floorHeight;
    Fixed ceilingHeight;
    TextureRef floorTexture;
    TextureRef ceilingTexture;
    Region* below;
    Region* above;
    BlockWord handlerParam;
    BlockWord handlerState0;
    BlockWord handlerState1;
    BlockWord handlerState2;
    std::int16_t lightAdjust;
    std::int16_t tag;
    Handler* handler;
    Object* firstObject;
    Wall** walls;
    std::int32_t wallCount;
};

struct Wall {
    std::uint32_t flags;
    Point* start;
    Point* end;
    TextureRef upperTexture;
    TextureRef middleTexture;
    TextureRef lowerTexture;
    Region* front;
    Region* back;
    Fixed length;
    Fixed mass;
    Fixed textureOffsetX;
    Fixed textureOffsetY;
    std::int16_t lightAdjust;
    std::int16_t tag;
    BlockWord handlerParam;
    BlockWord handlerState0;
    BlockWord handlerState1;
    BlockWord handlerState2;
    Handler* handler;
};

struct Object {
    std::uint32_t flags;
    Point* position;
    std::uint32_t controls;
    Angle angle;
    Fixed z;
    Fixed height;
    Fixed radius;
    Fixed mass;
    std::int16_t lightAdjust;
    std::int16_t tag;
    TextureRef texture;
    MotionVector maxSpeed;
    MotionVector accel;
    MotionVector velocity;
    Region* region;
    BlockWord handlerParam;
    BlockWord handlerState0;
    BlockWord handlerState1;
    BlockWord handlerState2;
    // The limits and accelerations of forward, side and turn as they were before the run
    // key doubled them (the player's behaviour restores them exactly on release).
    MotionVector walkMaxSpeed;
    MotionVector walkAccel;
    Handler* handler;
    Object* nextInRegion;
};

struct View {
    std::int16_t screenX;
    std::int16_t screenY;
    std::int16_t width;
    std::int16_t height;
    std::uint8_t* pixels;
    std::uint8_t** rows;
    std::int32_t pixelsSize;
    Object* object;
    Fixed eyeHeight;
    Fixed eyeZ;
    Fixed shadeDistance;
    std::int16_t lightLevel;
    Angle angleOffset;
    std::int16_t pitch;
    std::int16_t horizonRow;
    BlockWord handlerParam;
    BlockWord handlerState0;
    BlockWord handlerState1;
    BlockWord handlerState2;
    Handler* handler;
    Fixed skyStep;
    Fixed skyRowStep;
    Fixed overlayScaleX;
    Fixed overlayScaleY;
    Fixed focalLength;
    Fixed focalLengthY;
    Fixed frustumSlope;
    Fixed leftRayX;
    Fixed leftRayY;
    Fixed rayStepX;
    Fixed rayStepY;
    // How the zone's 320 x 200 layout maps onto a larger screen: the screen pixels a layout
    // pixel becomes (1, or N with -res N; off-screen views keep 1), and the columns added on
    // each side of the view's 4:3 field (the player view with -wide; else 0).
    std::int16_t magnify;
    std::int16_t margin;
};

// ---- Textures (animated picture sequences) ----
constexpr int NAME_FIELD = 10;  // zero-terminated names of at most 9 characters
constexpr int TEXTURE_DIRECTIONS = 16;
constexpr int TEXTURE_ACTIONS = 16;

struct FrameSet {
    Picture* pictures[TEXTURE_DIRECTIONS];      // null = nothing
    std::uint8_t mirrored[TEXTURE_DIRECTIONS];  // nonzero = draw mirrored
};

struct TextureStep {
    FrameSet* frameSet;
    Fixed duration;  // TU
    TextureStep* next;
};

struct Texture {
    char name[NAME_FIELD];
    std::int16_t frameSetCount;
    Stamp lastDrawn;  // framesDrawn when last drawn; -1 = pictures not counted as loaded
    TextureStep* actions[TEXTURE_ACTIONS];
    TextureStep* steps;  // start of the one block holding steps and frame sets
    FrameSet* frameSets;
    std::int16_t stepCount;  // number of steps in the block (bounds the step array)
};

// ---- Pictures (column-major bitmaps; colour 0 transparent where drawn masked) ----
struct Picture {
    char name[NAME_FIELD];
    std::int16_t height;
    std::int16_t width;
    std::int16_t originY;
    std::int16_t originX;
    std::int16_t useCount;
    std::int16_t heightShift;
    std::uint8_t* pixels;  // width x height, column by column; null = not loaded
};

// ---- Handlers ----
using HandlerFunction = std::int32_t (*)(void* entity, std::uint32_t message, void* extra);

struct Handler {
    std::uint32_t mask;
    char name[NAME_FIELD];
    HandlerFunction function;
};
