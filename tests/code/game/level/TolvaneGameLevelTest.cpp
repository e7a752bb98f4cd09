/*
 * Checks how a level combines its world with an optional sky dome, from loading through to the
 * pixels drawn. The constructor reads the world's map and animations, and PostLoad fetches
 * materials from the cache and loads the dome, so a material has to be cached before the PostLoad
 * call that needs it. Files come from memory, and the record of loads shows which were asked for.
 * The drawing tests read back both pixels and OpenGL state, because Draw has to leave the world's
 * view, fog and depth settings in force for whatever is drawn next.
 */
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "Engine/Camera.h"
#include "code/game/level/LevelKit.h"
#include "code/game/level/TolvaneClient.h"
#include "code/game/level/TolvaneGameLevel.h"
#include "kit/XanWriter.h"

using namespace leveltest;
using testkit::NearColour;
using testkit::Rgba;

namespace {

class GameLevelTest : public LevelFixture {
protected:
    // The base set-up runs first, since files are added to what it prepares. The dome is a green
    // quad at distance 10 with a single rail frame; a test that needs another dome adds
    // skydome.map again.
    void SetUp() override {
        LevelFixture::SetUp();
        std::vector<formats::MapVertex> v;
        std::vector<uint16_t> set;
        AddQuad(v, set, 10.0f, 0, 255, 0);
        files.Add("skydome.map", formats::MapFile(RailAlongZ(1), v, {}, {set}));
        files.Add("skydome.xan", formats::XanFile({}));
    }
    // Looks at what was requested, so a file that was asked for but missing counts as well.
    bool Asked(const std::string &name) const {
        return std::count(files.Loads().begin(), files.Loads().end(), name) > 0;
    }
};

}  // namespace

TEST_F(GameLevelTest, WithoutSkyNameNoSkyIsLoaded) {
    files.Add("level1.map", formats::MapFile(RailAlongZ(2), {}, {}, {{}, {}}));
    files.Add("level1.xan", formats::XanFile({}));
    TolvaneGameLevel level("level1", "");
    EXPECT_TRUE(level.loaded);
    // Loading the files succeeded, but PostLoad stays false until the world's material is in the
    // cache, and it can simply be called again.
    EXPECT_FALSE(level.PostLoad("level1", ""));
    CacheMaterial("level1");
    EXPECT_TRUE(level.PostLoad("level1", ""));
    EXPECT_FALSE(Asked("skydome.map"));
    EXPECT_TRUE(level.GetSkybox().indexSets.empty());
}

TEST_F(GameLevelTest, CachedSkyMaterialLoadsTheDomeEvenWithoutAWorld) {
    TolvaneGameLevel level("level9", "skydome_mars");
    EXPECT_FALSE(level.loaded);
    // The sky name picks the material, while the geometry is skydome.map for either name. Without
    // a cached material the dome's map is not even requested.
    EXPECT_FALSE(level.PostLoad("level9", "skydome_hell"));
    EXPECT_FALSE(Asked("skydome.map"));
    CacheMaterial("skydome_mars");
    // The result speaks for the world alone: it is false as level9 has no files, although the dome
    // did load.
    EXPECT_FALSE(level.PostLoad("level9", "skydome_mars"));
    EXPECT_TRUE(Asked("skydome.map"));
    EXPECT_EQ(level.GetSkybox().indexSets.size(), 1u);
}

TEST_F(GameLevelTest, SkyIsSeenFromTheDomeCentreWithoutDepthWrites) {
    CacheMaterial("skydome_mars");
    TolvaneGameLevel level("nowhere", "skydome_mars");
    level.PostLoad("nowhere", "skydome_mars");
    // The camera stands at (100, 20, -50), far from the dome's quad 10 ahead of the origin. Green
    // at the centre is therefore possible only if the sky is drawn as seen from the dome's own
    // centre.
    std::vector<formats::PathKey> keys = {{100, 20, -50, 0, 0, 0, 1}, {100, 20, -40, 0, 0, 0, 1}};
    std::vector<uint8_t> bytes = formats::CameraPathBlock(keys);
    CameraAnim path;
    path.Load(bytes.data(), bytes.size());
    TolvaneClient client(0, nullptr);
    client.camera.SetAnim(&path);
    // Bobbing would shift the camera, and the last check compares its position exactly.
    client.camera.SetViewBobActive(false);

    NewFrame(0, 0, 0);
    level.Draw(client, false);
    EXPECT_TRUE(NearColour(Centre(), Rgba(0, 0, 0)));
    // Starts as false so that a query which wrote nothing could not pass the check.
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);

    level.Draw(client, true);
    EXPECT_TRUE(NearColour(Centre(), Rgba(0, 255, 0))) << std::hex << Centre();
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
    // The client's camera itself did not move.
    EXPECT_EQ(client.camera.Position().x, 100.0f);
}

TEST_F(GameLevelTest, DamagedOrHalfPresentLevelsAreNotLoaded) {
    std::vector<uint8_t> truncated = formats::MapFile(RailAlongZ(4), {}, {}, {{}});
    // Three bytes short is enough to reject the whole map. The animation file is present, yet it
    // is not requested once the map has failed, and no rail frames are left behind.
    truncated.resize(truncated.size() - 3);
    files.Add("level2.map", truncated);
    files.Add("level2.xan", formats::XanFile({}));
    TolvaneGameLevel damaged("level2", "");
    EXPECT_FALSE(damaged.loaded);
    EXPECT_FALSE(Asked("level2.xan"));
    EXPECT_EQ(damaged.GetScene().cameraPath.GetNumFrames(), 0u);

    files.Add("level3.map", formats::MapFile(RailAlongZ(2), {}, {}, {{}, {}}));
    TolvaneGameLevel noAnimations("level3", "");
    EXPECT_FALSE(noAnimations.loaded);
    // The map stays in the scene when only the animations are missing, so loaded, not the frame
    // count, tells whether a level is usable.
    EXPECT_EQ(noAnimations.GetScene().cameraPath.GetNumFrames(), 2u);
}

// The world goes first and the sky after it, yet the frame is the one the
// sky-first order gave: the dome shows only where the world left the
// background, and the world's view and fog are in force afterwards.
TEST_F(GameLevelTest, TheSkyFillsOnlyTheBackgroundTheWorldLeaves) {
    // The dome fills the whole view; the world a red quad across its centre.
    std::vector<formats::MapVertex> dome;
    std::vector<uint16_t> domeSet;
    // The far corners are about 283 away (200, 200 and 10 along the axes), still short of the
    // sky's fog start of 300, so the dome shows pure green.
    const float big = 200.0f;
    for (const auto &corner : {std::make_pair(-big, -big), std::make_pair(big, -big), std::make_pair(-big, big),
                               std::make_pair(big, big)})
        dome.push_back({corner.first, corner.second, 10.0f, 0, 255, 0, 255, 0, 0});
    // Two triangles sharing the edge 1-2, both wound the same way.
    domeSet = {0, 1, 2, 2, 1, 3};
    files.Add("skydome.map", formats::MapFile(RailAlongZ(1), dome, {}, {domeSet}));
    std::vector<formats::MapVertex> v;
    std::vector<uint16_t> set;
    AddQuad(v, set, 8.0f, 255, 0, 0);
    files.Add("level1.map", formats::MapFile(RailAlongZ(2), v, {}, {set, set}));
    files.Add("level1.xan", formats::XanFile({}));
    CacheMaterial("level1");
    CacheMaterial("skydome_mars");
    TolvaneGameLevel level("level1", "skydome_mars");
    ASSERT_TRUE(level.PostLoad("level1", "skydome_mars"));
    ASSERT_EQ(level.GetSkybox().indexSets.size(), 1u);
    // World and sky get different fog ranges so that the end value read after drawing, 900 or 700,
    // tells whose fog is in force.
    level.GetScene().fogStart = 500.0f;
    level.GetScene().fogEnd = 900.0f;
    level.GetSkybox().fogStart = 300.0f;
    level.GetSkybox().fogEnd = 700.0f;

    TolvaneClient client(0, nullptr);
    client.camera.SetAnim(&level.GetScene().cameraPath);
    client.camera.SetViewBobActive(false);
    // The view the world should be drawn with, taken before Draw so that the matrix left
    // afterwards can be compared with it.
    Camera worldView = client.GetRailCamera();
    SetupView(worldView);
    float expectedView[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, expectedView);

    // The game's default render state: depth tested, nearer or equal passes.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Cleared to blue, which neither the world nor the dome contains, so a gap between them would
    // show.
    NewFrame(0, 0, 1);
    level.Draw(client, true);
    EXPECT_TRUE(NearColour(Centre(), Rgba(255, 0, 0))) << std::hex << Centre();
    EXPECT_TRUE(NearColour(FramePixel(2, 2), Rgba(0, 255, 0))) << std::hex << FramePixel(2, 2);
    EXPECT_TRUE(NearColour(FramePixel(317, 477), Rgba(0, 255, 0))) << std::hex << FramePixel(317, 477);

    float fogEnd = 0.0f, range[2] = {-1.0f, -1.0f}, view[16];
    glGetFloatv(GL_FOG_END, &fogEnd);
    EXPECT_EQ(fogEnd, 900.0f);
    glGetFloatv(GL_DEPTH_RANGE, range);
    EXPECT_EQ(range[0], 0.0f);
    EXPECT_EQ(range[1], 1.0f);
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
    glGetFloatv(GL_MODELVIEW_MATRIX, view);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(view[i], expectedView[i]) << i;

    // Something drawn after the level at the dome's distance still shows over the sky.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_FOG);
    glDisable(GL_TEXTURE_2D);
    glColor4f(1, 1, 0, 1);
    // With identity matrices these are clip coordinates. The triangle covers 16 by 24 pixels in
    // the corner of the 320 by 480 frame, enough to include (2, 2), and its depth of 0.99 maps to
    // 0.995 in the depth buffer. It shows only if the sky left the depth there farther than that.
    const float corner[] = {-1, -1, 0.99f, -0.9f, -1, 0.99f, -1, -0.9f, 0.99f};
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, corner);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDisableClientState(GL_VERTEX_ARRAY);
    glColor4f(1, 1, 1, 1);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glFinish();
    EXPECT_TRUE(NearColour(FramePixel(2, 2), Rgba(255, 255, 0))) << std::hex << FramePixel(2, 2);
}
