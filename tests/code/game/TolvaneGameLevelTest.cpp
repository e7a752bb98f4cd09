/*
 * Tests how a game level loads its map, animations and skydome from in-memory files, and how the
 * dome is drawn. The fixture registers a one-quad green dome before each test, and the tests add
 * the level files they need. The constructor reads the level itself, while the dome waits for
 * PostLoad, which has to find the sky's material cached first. The file system's list of loads
 * shows which files were asked for.
 */
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "LevelFixture.h"
#include "code/game/TolvaneClient.h"
#include "code/game/TolvaneGameLevel.h"
#include "kit/XanWriter.h"

using namespace leveltest;
using testkit::NearColour;
using testkit::Rgba;

namespace {

class GameLevelTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        std::vector<formats::MapVertex> v;
        std::vector<uint16_t> set;
        AddQuad(v, set, 10.0f, 0, 255, 0);
        files.Add("skydome.map", formats::MapFile(RailAlongZ(1), v, {}, {set}));
        files.Add("skydome.xan", formats::XanFile({}));
    }
    // Looks in the record of requested names, so it can also prove that a load was never
    // attempted.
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
    // The level's files are in, but its material is not cached yet, so PostLoad has to be called
    // again later.
    EXPECT_FALSE(level.PostLoad("level1", ""));
    CacheMaterial("level1");
    EXPECT_TRUE(level.PostLoad("level1", ""));
    EXPECT_FALSE(Asked("skydome.map"));
    EXPECT_TRUE(level.GetSkybox().indexSets.empty());
}

TEST_F(GameLevelTest, CachedSkyMaterialLoadsTheDomeEvenWithoutAWorld) {
    TolvaneGameLevel level("level9", "skydome_mars");
    EXPECT_FALSE(level.loaded);
    EXPECT_FALSE(level.PostLoad("level9", "skydome_hell"));
    EXPECT_FALSE(Asked("skydome.map"));
    CacheMaterial("skydome_mars");
    // Still false because level9 has no world files, yet the call does load the dome, as the next
    // checks show.
    EXPECT_FALSE(level.PostLoad("level9", "skydome_mars"));
    EXPECT_TRUE(Asked("skydome.map"));
    EXPECT_EQ(level.GetSkybox().indexSets.size(), 1u);
}

TEST_F(GameLevelTest, SkyIsSeenFromTheDomeCentreWithoutDepthWrites) {
    CacheMaterial("skydome_mars");
    TolvaneGameLevel level("nowhere", "skydome_mars");
    level.PostLoad("nowhere", "skydome_mars");
    // The camera stands well away from the origin, so the green quad fills the centre only if the
    // sky ignores the camera's position.
    std::vector<formats::PathKey> keys = {{100, 20, -50, 0, 0, 0, 1}, {100, 20, -40, 0, 0, 0, 1}};
    std::vector<uint8_t> bytes = formats::CameraPathBlock(keys);
    CameraAnim path;
    path.Load(bytes.data(), bytes.size());
    TolvaneClient client(0);
    client.camera.SetAnim(&path);
    client.camera.SetViewBobActive(false);

    NewFrame(0, 0, 0);
    level.Draw(client, false);
    EXPECT_TRUE(NearColour(Centre(), Rgba(0, 0, 0)));
    // Starts false so that a query that writes nothing fails the check.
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
    // Three bytes short, the map is rejected before the animations are requested, and no camera
    // path is kept.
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
    // Here the map was read whole before the missing animations failed the level, so its two
    // camera keys remain although loaded is false.
    EXPECT_EQ(noAnimations.GetScene().cameraPath.GetNumFrames(), 2u);
}
