// Visibility: projection of points, walls and objects into draw-list nodes, the
// nearest-node choice and the node limit.
#include <gtest/gtest.h>

#include "fixtures/world.h"
#include "render/drawlist.h"

namespace {

struct Visibility : RenderWorld {
    Region* room = nullptr;
    Object* eye = nullptr;
    View* view = nullptr;

    // The camera at the origin looking along +x (left is +y), in a region with no walls.
    void SetUp() override {
        RenderWorld::SetUp();
        room = AddRegion(0, 64);
        eye = AddObject(room, 0, 0, 0, 0);
        view = AddCamera(eye);
        BeginFrameOf(view);
    }

    std::vector<VDraw*> Nodes() {
        std::vector<VDraw*> nodes;
        for (VDraw* n = RC().head.next; n != &RC().tail; n = n->next) nodes.push_back(n);
        return nodes;
    }
};

}  // namespace

TEST_F(Visibility, PointsProjectToTheirColumns) {
    // A wall whose first end is straight ahead at depth 100 starts on column 160
    // (160.004); one whose first end is 10 to the left starts on column 137.
    struct Case {
        std::int32_t leftY;
        std::int16_t column;
    } cases[] = {{0, 160}, {10, 137}};
    for (const Case& c : cases) {
        ResetDrawList(RC());
        RC().renderStamp += 1;
        Wall* w = AddWall(AddPoint(100, c.leftY), AddPoint(100, -50), room, nullptr, WALL_NO_PASSAGE);
        ProjectWall(RC(), w, room);
        ASSERT_EQ(Nodes().size(), 1u);
        EXPECT_EQ(Nodes()[0]->firstColumn, c.column);
        EXPECT_EQ(Nodes()[0]->endColumn, 270);  // the second end, 50 to the right
    }
}

TEST_F(Visibility, WallsThatAreNotSeenMakeNoNode) {
    Region* beyond = AddRegion(0, 64);
    struct Case {
        const char* what;
        std::int32_t x0, y0, x1, y1;
        bool twoSided;
        bool node;
        bool visitsBeyond;
    } cases[] = {
        {"one-sided seen from behind", 100, -50, 100, 50, false, false, false},
        {"two-sided seen from behind", 100, -50, 100, 50, true, true, false},
        {"both ends nearer than 8, one-sided", 4, 3, 4, -3, false, false, false},
        {"both ends nearer than 8, two-sided", 4, 3, 4, -3, true, false, true},
        {"narrower than one column", 1000, 0, 1000, -1, false, false, false},
        {"entirely beyond the left edge", 100, 200, 100, 150, false, false, false},
        {"crossing the left edge nearer than 8", 2, 20, 5, -1, true, false, true},
    };
    for (const Case& c : cases) {
        ResetDrawList(RC());
        RC().renderStamp += 1;
        Wall* w = AddWall(AddPoint(c.x0, c.y0), AddPoint(c.x1, c.y1), room, c.twoSided ? beyond : nullptr,
                          c.twoSided ? 0u : std::uint32_t{WALL_NO_PASSAGE});
        ProjectWall(RC(), w, room);
        EXPECT_EQ(Nodes().size(), c.node ? 1u : 0u) << c.what;
        EXPECT_EQ(RC().regionVisits[static_cast<std::size_t>(RecordId(beyond))] == RC().renderStamp, c.visitsBeyond)
            << c.what;
        if (c.node) {
            EXPECT_EQ(Nodes()[0]->flags & (NODE_REVERSED | NODE_TWO_SIDED), NODE_REVERSED | NODE_TWO_SIDED) << c.what;
            EXPECT_EQ(Nodes()[0]->firstColumn, 49) << c.what;  // the end point (100, 50) comes first
        }
    }
}

TEST_F(Visibility, ObjectsNearerThan8OrWithoutTextureMakeNoNode) {
    Picture* p = MakePicture(16, 32, 5, [](int, int) { return 7; });
    struct Case {
        std::int32_t x;
        bool textured;
        std::size_t nodes;
    } cases[] = {{100, true, 1}, {7, true, 0}, {100, false, 0}};
    for (const Case& c : cases) {
        ResetDrawList(RC());
        RC().renderStamp += 1;
        Object* o = AddObject(room, c.x, 0, 0, 0);
        if (c.textured) o->texture = MakeRef(p);
        ProjectObject(RC(), o);
        EXPECT_EQ(Nodes().size(), c.nodes) << "x " << c.x;
    }
}

TEST_F(Visibility, ObjectPictureFollowsTheViewingDirection) {
    std::vector<Picture*> sides;
    for (int d = 0; d < 16; ++d) sides.push_back(MakePicture(8, 8, 3, [d](int, int) { return d + 1; }));
    Object* o = AddObject(room, 100, 0, 0, 0);
    o->texture = MakeRef(sides, {0, 1});
    // Facing the camera (angle 1024, toward -x) shows direction 0; turned a quarter
    // counter-clockwise (angle 1536) it shows direction 4.
    struct Case {
        Angle angle;
        int direction;
    } cases[] = {{1024, 0}, {1536, 4}, {1024 + 64, 1}, {1024 - 65, 15}};
    for (const Case& c : cases) {
        ResetDrawList(RC());
        RC().renderStamp += 1;
        o->angle = c.angle;
        const TextureRef before = o->texture;
        ProjectObject(RC(), o);
        ASSERT_EQ(RC().vdrawCount, 1) << "angle " << c.angle;
        const VDraw* node = RC().head.next;
        EXPECT_EQ(node->picture, sides[static_cast<std::size_t>(c.direction)]) << "angle " << c.angle;
        EXPECT_EQ(node->mirrored, c.direction % 2 == 1);
        EXPECT_EQ(o->texture.picture, before.picture) << "the renderer leaves the object's texture as it is";
    }
}

TEST_F(Visibility, CoveredNodeIsDroppedExceptBehindMaskedWallsAndObjects) {
    for (std::uint32_t nearFlags : {std::uint32_t{0}, std::uint32_t{WALL_MASKED}, std::uint32_t{WALL_TRANSLUCENT}}) {
        ResetDrawList(RC());
        RC().renderStamp += 1;
        Region* beyond = AddRegion(0, 64);
        // A wide wall at depth 50 in front of a narrower wall at depth 200.
        Wall* front = AddWall(AddPoint(50, 60), AddPoint(50, -60), room, nearFlags ? beyond : nullptr, nearFlags);
        Wall* back = AddWall(AddPoint(200, 20), AddPoint(200, -20), room, nullptr, WALL_NO_PASSAGE);
        ProjectWall(RC(), back, room);
        ProjectWall(RC(), front, room);
        ASSERT_EQ(Nodes().size(), 2u);
        VDraw* first = PickNearestNode(RC());
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->item, front);
        EXPECT_EQ(Nodes().size(), nearFlags ? 1u : 0u) << "flags " << nearFlags;
    }
}

TEST_F(Visibility, FourHundredthNodeOfALevelIsFatal) {
    auto project = [&](int count) {
        ResetDrawList(RC());
        RC().renderStamp += 1;
        Picture* p = MakePicture(4, 4, 2, [](int, int) { return 7; });
        TextureRef ref = MakeRef(p);
        for (int i = 0; i < count; ++i) {
            Object* o = AddObject(room, 100 + i, 0, 0, 0);
            o->texture = ref;
            ProjectObject(RC(), o);
        }
    };
    EXPECT_EQ(FatalTextOf([&] { project(399); }), "");
    EXPECT_EQ(RC().vdrawCount, 399);
    EXPECT_EQ(FatalTextOf([&] { project(400); }), "\nFatal error: Out of VDraws!\n\n");
}

TEST_F(Visibility, WallParameterIsZeroWhereBothOffsetsAgree) {
    EXPECT_EQ(WallParameter(5000, 5000), 0);
    EXPECT_EQ(WallParameter(0, -100), 0);
    EXPECT_EQ(WallParameter(100, -100), 32768);
}

TEST_F(Visibility, WallEndAtTheEyeStillProjectsInsideTheView) {
    // The first end a hair in front of the eye, inside the field of view: its offset step
    // rounds to 0, and its column would divide by it.
    Point* atEye = AddPoint(0, 0);
    atEye->x = 138;
    Wall* w = AddWall(atEye, AddPoint(100, -60), room, nullptr, WALL_NO_PASSAGE);
    ProjectWall(RC(), w, room);
    ASSERT_EQ(Nodes().size(), 1u);
    EXPECT_EQ(Nodes()[0]->firstColumn, 160);  // straight ahead
    EXPECT_EQ(Nodes()[0]->endColumn, 292);
}

TEST_F(Visibility, ZoneFlagsNeverMakeAWallAnotherKindOfNode) {
    // A one-sided wall whose flags from the zone carry the node bits stays a solid wall node.
    Wall* w =
        AddWall(AddPoint(100, 50), AddPoint(100, -50), room, nullptr, std::uint32_t{WALL_NO_PASSAGE} | NODE_KINDS);
    ProjectWall(RC(), w, room);
    ASSERT_EQ(Nodes().size(), 1u);
    EXPECT_EQ(Nodes()[0]->flags & NODE_KINDS, 0u);
    EXPECT_EQ(Nodes()[0]->flags & WALL_NO_PASSAGE, std::uint32_t{WALL_NO_PASSAGE});
}

// A zone wider than 22500 units: the ends' offsets differ by more than a 32-bit Fixed
// holds, and the projection still finds where the wall crosses the view's edges.
TEST_F(Visibility, WallWiderThanAFixedDifferenceStillProjects) {
    Wall* w = AddWall(AddPoint(100, 30000), AddPoint(100, -30000), room, nullptr, WALL_NO_PASSAGE);
    ProjectWall(RC(), w, room);
    ASSERT_EQ(Nodes().size(), 1u);
    const VDraw& n = *Nodes()[0];
    EXPECT_EQ(n.firstColumn, 0);
    EXPECT_EQ(n.endColumn, 320);
    EXPECT_NEAR(n.leftDepth, U(100), U(1));
    EXPECT_NEAR(n.rightDepth, U(100), U(1));
    EXPECT_NEAR(NodeDepthAt(n, 160), U(100), U(1));
}

// However the rounding falls for walls seen edge-on or ending at the eye, a node always
// covers at least one column: its first column lies below its end column.
TEST_F(Visibility, EveryWallNodeCoversAtLeastOneColumn) {
    std::uint32_t seed = 12345;
    auto pick = [&seed](int lo, int hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(hi - lo + 1));
    };
    for (int i = 0; i < 4000; ++i) {
        ResetDrawList(RC());
        RC().renderStamp += 1;
        Wall* w = AddWall(AddPoint(pick(-20, 60), pick(-60, 60)), AddPoint(pick(-20, 60), pick(-60, 60)), room,
                          pick(0, 1) ? room : nullptr, 0);
        ProjectWall(RC(), w, room);
        for (VDraw* n : Nodes()) ASSERT_LT(n->firstColumn, n->endColumn) << "wall " << i;
    }
}
