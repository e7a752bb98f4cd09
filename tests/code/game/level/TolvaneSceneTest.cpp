/*
 * Tests a scene's loading and drawing, and the sky variant that can hide itself in fog. Load reads
 * a map and its animations from in-memory files, and PostLoad attaches a cached material; after
 * that Draw picks the index set for the rail frame and draws it with the scene's fog range. The
 * map tests check that a failed load changes nothing and that a successful one replaces buffers
 * without losing vertices still needed. The sky tests check that Hide swaps the fog range and that
 * CanShow denies a visible dome only when drawing it would leave the frame unchanged.
 */
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include "Engine/Camera.h"
#include "Engine/XAnimGroup.h"
#include "System/SystemModuleGfxDesktop.h"
#include "code/game/level/LevelKit.h"
#include "code/game/level/TolvaneScene.h"
#include "kit/LogCapture.h"
#include "kit/XanWriter.h"

using namespace leveltest;
using testkit::NearColour;
using testkit::Rgba;

namespace {

class SceneTest : public LevelFixture {
protected:
    // Set 0 a red quad, set 1 a green one, both at distance 10.
    void AddTwoSetMap(const std::string &name) {
        std::vector<formats::MapVertex> v;
        std::vector<uint16_t> red, green;
        AddQuad(v, red, 10.0f, 255, 0, 0);
        AddQuad(v, green, 10.0f, 0, 255, 0);
        files.Add(name + ".map", formats::MapFile(RailAlongZ(2), v, {}, {red, green}));
    }
    // Uses a default camera with the frame's portrait aspect, so quads in front of the origin
    // cover the centre pixel.
    void DrawFrom(TolvaneScene &scene, float frame) {
        Camera view;
        view.SetAspect(320.0f / 480.0f);
        SetupView(view);
        scene.Draw(frame);
    }
};

}  // namespace

TEST_F(SceneTest, TwoSetMapDrawsTheSetOfTheFrameThroughItsFog) {
    AddTwoSetMap("level1");
    files.Add("level1.xan", testkit::XanFile({}));
    TolvaneScene scene;
    ASSERT_TRUE(scene.Load("level1"));
    CacheMaterial("level1");
    ASSERT_TRUE(scene.PostLoad("level1"));
    EXPECT_EQ(scene.indexSets.size(), 2u);
    EXPECT_EQ(scene.cameraPath.GetNumFrames(), 2u);
    // Moved into buffers, memory copies freed.
    EXPECT_NE(scene.mesh.vertexBuffer, 0u);
    // Two quads of four vertices each; both index sets share the one vertex buffer.
    EXPECT_EQ(scene.mesh.vertexCount, 8u);
    EXPECT_TRUE(scene.mesh.vertices.empty());

    struct Case {
        const char *what;
        float frame, fogStart, fogEnd;
        uint32_t expected;
    };
    // Fog is linear between start and end. At distance 10 with a range of 0 to 20 the quad keeps
    // (20 - 10) / 20 = half its green and takes half the blue; with an end of 5 it is all blue.
    // Frames are cut to their integer part, so 1.99 draws set 1, and 1e30, which no int can hold,
    // must draw nothing.
    const Case cases[] = {
        {"set 0 beyond the fog's reach", 0.0f, 384.0f, 768.0f, Rgba(255, 0, 0)},
        {"set 1 by the integer part", 1.99f, 384.0f, 768.0f, Rgba(0, 255, 0)},
        {"set 0 fully fogged", 0.0f, 0.0f, 5.0f, Rgba(0, 0, 255)},
        {"set 1 half fogged", 1.0f, 0.0f, 20.0f, Rgba(0, 128, 128)},
        {"a negative frame draws set 0", -3.0f, 384.0f, 768.0f, Rgba(255, 0, 0)},
        {"a set the map lacks draws nothing", 2.0f, 384.0f, 768.0f, Rgba(40, 40, 40)},
        {"neither does a huge frame", 1e30f, 384.0f, 768.0f, Rgba(40, 40, 40)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        NewFrame(40 / 255.0f, 40 / 255.0f, 40 / 255.0f);
        // Also changes the clear colour, but the frame is already cleared to grey here, so a set
        // that draws nothing reads as grey and not as blue.
        scene.SetFogColor(0.0f, 0.0f, 1.0f, 1.0f);
        scene.fogStart = c.fogStart;
        scene.fogEnd = c.fogEnd;
        DrawFrom(scene, c.frame);
        EXPECT_TRUE(glIsEnabled(GL_FOG));
        EXPECT_TRUE(NearColour(Centre(), c.expected, 12)) << std::hex << Centre();
    }
}

TEST_F(SceneTest, FogColourIsAlsoTheClearColour) {
    TolvaneScene scene;
    scene.SetFogColor(1.0f, 0.0f, 0.0f, 1.0f);
    gGfx->FrameBegin();
    EXPECT_TRUE(NearColour(Centre(), Rgba(255, 0, 0)));
    // A scene without sets leaves the fog alone.
    glDisable(GL_FOG);
    DrawFrom(scene, 0.0f);
    EXPECT_FALSE(glIsEnabled(GL_FOG));
}

TEST_F(SceneTest, MissingAndDamagedMapsLeaveTheSceneAsItWas) {
    TolvaneScene scene;
    testkit::LogCapture log;
    EXPECT_FALSE(scene.Load("nowhere"));
    // A missing map ends the load before the animation file is touched.
    EXPECT_EQ(files.Reads("nowhere.xan"), 0);

    AddTwoSetMap("good");
    ASSERT_TRUE(scene.LoadMap("good"));
    const unsigned int buffer = scene.mesh.vertexBuffer;
    // The eight vertices of "good" have indices 0 to 7, so 8 is one past the end. The rail of 3
    // frames and the single set are well formed, yet neither may replace what was loaded.
    std::vector<uint8_t> broken = formats::MapFile(RailAlongZ(3), {}, {}, {{0, 1, 8}});
    files.Add("broken.map", broken);
    EXPECT_FALSE(scene.Load("broken"));
    EXPECT_NE(log.out.find("ERROR: map 'broken.map' is damaged"), std::string::npos) << log.out;
    EXPECT_EQ(scene.cameraPath.GetNumFrames(), 2u);
    EXPECT_EQ(scene.indexSets.size(), 2u);
    EXPECT_EQ(scene.mesh.vertexBuffer, buffer);
    EXPECT_TRUE(glIsBuffer(buffer));
}

TEST_F(SceneTest, ReloadingReplacesTheBuffersAndAMapWithoutVerticesKeepsThem) {
    AddTwoSetMap("skydome");
    SkyboxScene sky;
    ASSERT_TRUE(sky.LoadMap("skydome"));
    const unsigned int vertices = sky.mesh.vertexBuffer;
    const unsigned int set0 = sky.indexSets[0].indexBuffer;
    ASSERT_TRUE(glIsBuffer(vertices));
    ASSERT_TRUE(glIsBuffer(set0));
    ASSERT_TRUE(sky.LoadMap("skydome"));
    // OpenGL may hand out a deleted name again, so the old name still being a buffer is wrong only
    // if set 0 now uses a different one.
    EXPECT_FALSE(glIsBuffer(set0) && sky.indexSets[0].indexBuffer != set0);
    EXPECT_TRUE(glIsBuffer(sky.mesh.vertexBuffer));
    EXPECT_EQ(sky.mesh.vertexCount, 8u);

    // No vertices in the file: the eight already loaded stay and are indexed.
    files.Add("novertices.map", formats::MapFile(RailAlongZ(1), {}, {}, {{7, 6, 5}, {}}));
    ASSERT_TRUE(sky.LoadMap("novertices"));
    EXPECT_EQ(sky.mesh.vertexCount, 8u);
    // The rail and the index sets are replaced even though the vertices are kept.
    EXPECT_EQ(sky.cameraPath.GetNumFrames(), 1u);
    ASSERT_EQ(sky.indexSets.size(), 2u);
    EXPECT_EQ(sky.indexSets[0].indexCount, 3u);
    EXPECT_EQ(sky.indexSets[1].indexCount, 0u);
    // An empty set stays in the list, so frame numbers still match, but gets no buffer.
    EXPECT_EQ(sky.indexSets[1].indexBuffer, 0u);
}

TEST_F(SceneTest, MaterialsComeOnlyFromTheCache) {
    TolvaneScene scene;
    boost::shared_ptr<Material> first = CacheMaterial("level2");
    ASSERT_TRUE(scene.LoadMaterial("level2"));
    // The same object as in the cache, not a copy; a failed lookup afterwards leaves it in place.
    EXPECT_EQ(scene.mesh.material, first);
    EXPECT_FALSE(scene.LoadMaterial("uncached"));
    EXPECT_EQ(scene.mesh.material, first);
    EXPECT_FALSE(scene.Save("level2"));
}

TEST(SkyboxScene, HideClosesTheFogAndShowRestoresIt) {
    SkyboxScene sky;
    EXPECT_EQ(sky.savedFogStart, 384.0f);
    EXPECT_EQ(sky.savedFogEnd, 768.0f);
    sky.fogStart = 100.0f;
    sky.fogEnd = 333.3f;
    // Saves the current range before closing it to 0..64, so each Hide(true) needs one Hide(false)
    // before the next.
    sky.Hide(true);
    EXPECT_EQ(sky.fogStart, 0.0f);
    EXPECT_EQ(sky.fogEnd, 64.0f);
    sky.Hide(false);
    EXPECT_EQ(sky.fogStart, 100.0f);
    EXPECT_EQ(sky.fogEnd, 333.3f);
    // Hiding twice keeps the hidden range, so showing leaves the sky hidden.
    sky.Hide(true);
    sky.Hide(true);
    sky.Hide(false);
    EXPECT_EQ(sky.fogEnd, 64.0f);
}

TEST_F(SceneTest, AHiddenSkyInTheClearColourIsLeftUndrawnOnlyWhereItWouldPaintThatColour) {
    struct Case {
        const char *what;
        float distance;
        bool hide;
        float clearRed;
        float fovDeg;
        bool canShow;
    };
    // What counts is depth along the view axis, compared with the hidden fog's end of 64. A 60
    // degree lens looks 30 degrees off the axis, where a face 70 away can be only 70 * cos 30 =
    // 60.6 deep, while one at 300 is still 260 deep. At 170 degrees even the latter shrinks to 300
    // * cos 85 = 26.
    const Case cases[] = {
        {"hidden in the clear colour, past the fog", 300.0f, true, 0.2f, 60.0f, false},
        {"shown", 300.0f, false, 0.2f, 60.0f, true},
        {"cleared to another colour", 300.0f, true, 0.6f, 60.0f, true},
        {"a face within the fog's reach", 70.0f, true, 0.2f, 60.0f, true},
        {"a lens so wide its corners reach into the fog", 300.0f, true, 0.2f, 170.0f, true},
    };
    CacheMaterial("skydome");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<formats::MapVertex> v;
        std::vector<uint16_t> set;
        AddQuad(v, set, c.distance, 255, 255, 255);
        // Replaces the map of the case before, and a fresh scene loads it, so no fog state carries
        // over.
        files.Add("skydome.map", formats::MapFile(RailAlongZ(1), v, {}, {set}));
        SkyboxScene sky;
        ASSERT_TRUE(sky.LoadMap("skydome"));
        ASSERT_TRUE(sky.PostLoad("skydome"));
        EXPECT_FLOAT_EQ(sky.nearestPlane, c.distance);
        sky.SetFogColor(0.2f, 0.3f, 0.4f, 1.0f);
        if (c.hide) sky.Hide(true);
        const float clear[3] = {c.clearRed, 0.3f, 0.4f};
        Camera view;
        view.SetFovDeg(c.fovDeg);
        view.SetAspect(480.0f / 320.0f);
        EXPECT_EQ(sky.CanShow(view, clear), c.canShow);
        // Where it says no, drawing the dome leaves the cleared frame as it was.
        NewFrame(clear[0], clear[1], clear[2]);
        const uint32_t before = Centre();
        DrawFrom(sky, 0.0f);
        // Only a refusal is binding. CanShow may return true for a dome that happens not to change
        // the centre pixel.
        if (!c.canShow) {
            EXPECT_EQ(Centre(), before) << std::hex << Centre();
        }
    }
    // The dome drawn where it can show does change the frame.
    NewFrame(0.2f, 0.3f, 0.4f);
    const uint32_t cleared = Centre();
    SkyboxScene shown;
    ASSERT_TRUE(shown.LoadMap("skydome"));
    ASSERT_TRUE(shown.PostLoad("skydome"));
    DrawFrom(shown, 0.0f);
    EXPECT_NE(Centre(), cleared);
}

TEST(TolvaneScene, AnimationsByName) {
    testkit::MemoryFiles files;
    testkit::LogCapture log;
    // Starts without animations, so the first lookup must log an error and return null; a missing
    // .xan file makes LoadXanims fail.
    TolvaneScene scene;
    EXPECT_EQ(scene.GetXanim("door"), nullptr);
    EXPECT_EQ(log.errors, "ERROR: Unknown Xanim 'door'\n");
    EXPECT_FALSE(scene.LoadXanims("level1"));
    files.Add("level1.xan", testkit::XanFile({formats::XanAnimation{"door", {{0, 0, 0, 0}}, {{0, 0, 0, 0, 1}}}}));
    ASSERT_TRUE(scene.LoadXanims("level1"));
    EXPECT_NE(scene.GetXanim("door"), nullptr);
}
