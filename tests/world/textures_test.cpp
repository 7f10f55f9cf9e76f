/*
 * Follows texture references from binding through animation to the loading of pictures.
 * BindTextureRef attaches a shared texture and gives the reference its own step, timer and
 * picture, which AnimateTextureRef and StartTextureSequence then move. MarkTextureDrawn works on
 * the shared texture: it loads the pictures and records the frame. Timers are Fixed values reduced
 * by the global frameTime.tu, which SetUp sets to 4.
 */
#include <gtest/gtest.h>

#include "fixtures/world.h"
#include "shell/timing.h"
#include "world/pictures.h"
#include "world/textures.h"

namespace {

struct TexturesTest : ::testing::Test {
    fixture::Archive archive;
    std::unique_ptr<fixture::Engine> engine;
    // Initialised when the fixture is constructed, before SetUp changes the global, so TearDown
    // can restore the value.
    Fixed savedTu = frameTime.tu;
    void SetUp() override {
        for (const char* name : {"P0.PIC", "P1.PIC", "P2.PIC", "STILL.PIC"})
            archive.Add(name, fixture::PictureBytes(4, 4));
        fixture::TexFrameSet mixed = fixture::Frames("P2");
        mixed.pictures[5] = "";  // NO_NAME
        mixed.mirrored[9] = 1;
        // Steps: 0 shows P0 for 10 TU, 1 shows P1 for 5, 2 shows P2 forever; action 1 starts at 2.
        std::array<std::uint16_t, 16> actions{};
        actions[1] = 2;
        archive.Add("ANIM.TEX", fixture::TextureBytes({fixture::Frames("P0"), fixture::Frames("P1"), mixed},
                                                      {{0, 10, 1}, {1, 5, 0}, {2, 0, 2}}, actions));
        engine = std::make_unique<fixture::Engine>(archive);
        frameTime.tu = 4 * FIX_ONE;
    }
    void TearDown() override { frameTime.tu = savedTu; }
};

TEST_F(TexturesTest, NoNameGivesAnEmptyReferenceThatIgnoresEverything) {
    TextureRef ref{};
    BindTextureRef(&ref, "NO_NAME");
    // With no texture bound, the step is null, and each of these calls has to leave the reference
    // as it is.
    AnimateTextureRef(&ref);
    StartTextureSequence(&ref, 1);
    LoadTexturePictures(&ref);
    MarkTextureDrawn(&ref);
    EXPECT_EQ(ref.texture, nullptr);
    EXPECT_EQ(ref.step, nullptr);
    EXPECT_EQ(ref.picture, nullptr);
    EXPECT_EQ(world.textures.count, 0);
}

TEST_F(TexturesTest, StillTextureShowsItsPictureForever) {
    TextureRef ref{};
    // The archive has STILL.PIC but no STILL.TEX, so the texture is built around that one picture,
    // with every action at its single step.
    BindTextureRef(&ref, "STILL");
    ASSERT_NE(ref.texture, nullptr);
    Picture* still = FindPicture("STILL");
    EXPECT_EQ(ref.texture->frameSetCount, 1);
    for (int j = 0; j < 16; ++j) EXPECT_EQ(ref.texture->frameSets[0].pictures[j], still);
    for (int a = 0; a < 16; ++a) EXPECT_EQ(ref.texture->actions[a], ref.texture->steps);
    EXPECT_EQ(ref.texture->lastDrawn, -1);
    EXPECT_EQ(ref.picture, still);
    // Taking off 1000 in each of 10000 calls would add up to ten million, far beyond the 32767 a
    // Fixed can hold, so a still texture's timer must not keep falling.
    frameTime.tu = 1000 * FIX_ONE;
    for (int i = 0; i < 10000; ++i) AnimateTextureRef(&ref);  // the timer never wraps
    EXPECT_EQ(ref.picture, still);
    EXPECT_LE(ref.timer, 0);
}

TEST_F(TexturesTest, SameNameSharesOneTextureButNotItsAnimation) {
    TextureRef first{}, second{}, other{};
    BindTextureRef(&first, "ANIM");
    AnimateTextureRef(&first);
    AnimateTextureRef(&first);
    AnimateTextureRef(&first);
    BindTextureRef(&second, "ANIM");
    BindTextureRef(&other, "still");  // another name by case
    EXPECT_EQ(first.texture, second.texture);
    EXPECT_NE(first.step, second.step);
    EXPECT_EQ(second.step, second.texture->steps);
    // A new reference starts at step 0 with one frame already taken off, 10 - 4 = 6, however far
    // the first one has moved.
    EXPECT_EQ(second.timer, 10 * FIX_ONE - frameTime.tu);
    EXPECT_EQ(world.textures.count, 2);
}

TEST_F(TexturesTest, AnimationTakesAtMostOneStepPerCallAndCarriesTheRest) {
    TextureRef ref{};
    BindTextureRef(&ref, "ANIM");  // P0, 10 - 4 = 6 left
    Picture* p0 = FindPicture("P0");
    Picture* p1 = FindPicture("P1");
    EXPECT_EQ(ref.picture, p0);
    const struct {
        Picture* picture;
        Fixed timer;
    } expected[] = {
        {p0, 2 * FIX_ONE}, {p0, -2 * FIX_ONE}, {p1, -1 * FIX_ONE}, {p0, 5 * FIX_ONE}, {p0, 1 * FIX_ONE},
    };
    // A call changes step only if the timer had run out before it; it then adds the new step's
    // length and takes off the frame. From 6 the timer goes to 2 and -2, then P1 gives -2 + 5 - 4
    // = -1, P0 gives -1 + 10 - 4 = 5, and the last call leaves 1.
    for (const auto& e : expected) {
        AnimateTextureRef(&ref);
        EXPECT_EQ(ref.picture, e.picture);
        EXPECT_EQ(ref.timer, e.timer);
    }
    // The timer stands at 1, so the first long frame only takes it to -99 and P0 stays. Each later
    // call moves one step, however large the debt is.
    frameTime.tu = 100 * FIX_ONE;  // a frame far longer than a step still moves one step
    AnimateTextureRef(&ref);
    EXPECT_EQ(ref.picture, p0);
    AnimateTextureRef(&ref);
    EXPECT_EQ(ref.picture, p1);
    AnimateTextureRef(&ref);
    EXPECT_EQ(ref.picture, p0);
}

TEST_F(TexturesTest, SequenceStartsAnActionFromItsFirstStep) {
    TextureRef ref{};
    BindTextureRef(&ref, "ANIM");
    StartTextureSequence(&ref, 1);
    EXPECT_EQ(ref.step, &ref.texture->steps[2]);
    EXPECT_EQ(ref.picture, FindPicture("P2"));
    // Step 2 has length 0, so the timer is 0 - 4; the 6 left over from step 0 is discarded.
    EXPECT_EQ(ref.timer, -frameTime.tu);
    AnimateTextureRef(&ref);  // a zero-length step that names itself keeps its picture
    EXPECT_EQ(ref.step, &ref.texture->steps[2]);
    // An empty direction stays null in the frame set, so code that walks the sixteen pictures must
    // skip it.
    EXPECT_EQ(ref.texture->frameSets[2].pictures[5], nullptr);
    EXPECT_EQ(ref.texture->frameSets[2].mirrored[9], 1);
}

TEST_F(TexturesTest, LoadingCountsOneUsePerOccurrence) {
    TextureRef ref{};
    BindTextureRef(&ref, "ANIM");
    EXPECT_EQ(FindPicture("P0")->pixels, nullptr);  // binding reads headers only
    MarkTextureDrawn(&ref);
    EXPECT_EQ(FindPicture("P0")->useCount, 16);
    EXPECT_EQ(FindPicture("P2")->useCount, 15);  // one direction shows nothing
    EXPECT_EQ(ref.texture->lastDrawn, frameTime.framesDrawn);
    MarkTextureDrawn(&ref);  // already counted
    EXPECT_EQ(FindPicture("P0")->useCount, 16);
}

}  // namespace
