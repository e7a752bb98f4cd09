/*
 * Builds the repository's own content with the builder and reads it back through the game's
 * loaders, so a change in either that breaks the other shows here. BuiltSample does the build and
 * then swaps the global file module for one that looks at the result, until its destructor puts
 * the old one back. Both fixtures hold a BuiltSample as a member, so each test gets a fresh build.
 * The tests then walk the raw map bytes, or hand the files to the texture, animation, model and
 * sound classes.
 */
#include <GLES/gl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Builder.h"
#include "Engine/CameraAnim.h"
#include "Engine/MeshIndices.h"
#include "Engine/ModelMdl.h"
#include "Engine/Properties.h"
#include "Engine/XAnimGroup.h"
#include "Engine/XAnimPlayer.h"
#include "Math/Matrix.h"
#include "Math/Util.h"
#include "Score.h"
#include "System/SystemModuleFileDesktop.h"
#include "System/SystemModuleGfx.h"
#include "System/SystemModuleSoundDesktop.h"
#include "Target/desktop/PvrTexture.h"
#include "kit/DebugCapture.h"
#include "kit/GlKit.h"
#include "kit/ScopedEnv.h"
#include "kit/TempDir.h"
#include "tools/content/ContentKit.h"

namespace {

bool Exists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Little-endian, whatever the host's order. Each byte is widened before its shift, as a byte of
// 0x80 or more moved up by 24 would not fit an int. Four readable bytes are required.
uint32_t U32(const unsigned char *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Every source of content/ but the packs.
std::vector<std::string> Sources(const std::string &folder) {
    std::vector<std::string> found;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string path = entry.path().string();
        const content::Kind kind = content::KindOf(path);
        // Packs are left out because they gather files that must be built first; the constructor
        // below builds its pack last. The iterator gives no fixed order, so the sources found here
        // must not depend on one another's outputs.
        if (entry.is_regular_file() && kind != content::Kind::None && kind != content::Kind::Pack)
            found.push_back(path);
    }
    return found;
}

// A whole file through the game's file module, or empty.
struct Loaded {
    // Owned by this struct and null until a load succeeds. Pass a Loaded by reference, since a
    // copy would free the same block a second time.
    void *data = nullptr;
    int size = 0;
    // Frees through the current gFile, so a Loaded must go before the module that filled it is
    // swapped out. Locals of a test body do, as the fixture outlives them.
    ~Loaded() {
        if (data) gFile->FreeFile(data);
    }
    const unsigned char *Bytes() const { return static_cast<const unsigned char *>(data); }
};

// The sample content built as the build does: what a pack lists into a
// stage folder, everything else into the resource folder; then read through
// the game's own file module.
class BuiltSample {
public:
    BuiltSample() {
        env.Set("TOLVANE_DOCUMENTS", docs.Path().c_str());
        mkdir(out.File("data").c_str(), 0755);
        mkdir(out.File("stage").c_str(), 0755);
        const std::string folder = contenttest::ContentFolder();
        const std::string pack = folder + "/packs/level1.pack";
        std::vector<std::string> packed;
        // The pack's list and the folder scan may spell one file differently, for example with a
        // ".." in the middle. Both sides are made canonical so that comparing strings is enough.
        for (const std::string &s : content::PackSources(pack))
            packed.push_back(std::filesystem::weakly_canonical(s).string());
        for (const std::string &s : Sources(folder)) {
            const std::string canonical = std::filesystem::weakly_canonical(s).string();
            const bool inPack = std::find(packed.begin(), packed.end(), canonical) != packed.end();
            content::BuildSource(s, out.File(inPack ? "stage" : "data"), out.File("stage"));
        }
        // Must follow the loop: the pack is made from what the loop has put into the stage folder.
        content::BuildSource(pack, out.File("data"), out.File("stage"));

        saved = gFile;
        files.reset(new SystemModuleFileDesktop());
        gFile = files;
        // Whatever SetBasePath prints is captured and dropped, to keep it out of the test's
        // output.
        testing::internal::CaptureStdout();
        files->SetBasePath(out.File("data") + "/");
        testing::internal::GetCapturedStdout();
    }
    // Runs before the members are destroyed, so gFile is back on the old module by the time the
    // temp folders go.
    ~BuiltSample() { gFile = saved; }

    testkit::ScopedEnv env;
    // Declared ahead of the file modules. Members are destroyed in reverse order, so the module
    // that reads these folders is released before they are.
    testkit::TempDir out, docs;
    boost::shared_ptr<SystemModuleFile> saved, files;
};

class SampleContent : public ::testing::Test {
protected:
    std::string Out(const std::string &name) const { return sample.out.File(name); }

    // A file's bytes in a block of their own, as the scene hands them to a group.
    boost::shared_array<unsigned char> Block(const std::string &name, unsigned &size) {
        Loaded file;
        Load(name, file);
        // The spare byte keeps the allocation from being empty when the file is; size still
        // reports the file's own length.
        boost::shared_array<unsigned char> block(new unsigned char[size_t(file.size) + 1]);
        if (file.data) memcpy(block.get(), file.data, size_t(file.size));
        size = unsigned(file.size);
        return block;
    }

    // ASSERT needs a void function, hence the result by reference. A failure here ends only this
    // helper and the calling test runs on, which is why Block looks at the pointer before it
    // copies.
    void Load(const std::string &name, Loaded &loaded) {
        loaded.data = gFile->LoadFile(name, &loaded.size);
        ASSERT_NE(loaded.data, nullptr) << name;
    }

    // Comes before the debug capture, so the build is over when capturing starts and the error
    // checks see only what the test itself causes.
    BuiltSample sample;
    testkit::DebugCapture debug;
};

class SampleTextures : public testkit::GlFixture {
protected:
    BuiltSample sample;
};

}  // namespace

TEST_F(SampleContent, TexturesParseAsTheyWereAsked) {
    struct Case {
        const char *file;
        uint32_t type;
        uint32_t width, height, mips;
    };
    // The mips column counts the levels below the full image, halving the longer side down to 1. A
    // side of 32 gives 16, 8, 4, 2, 1, so 5, and 1024 gives 10. The parsed image also holds the
    // full level, hence one more than the count, and a 0 still means one level.
    const Case cases[] = {
        {"wall.pvr", kPvrTypeRgb565, 32, 32, 5},
        {"sky.pvr", kPvrTypeRgb888, 8, 32, 0},
        {"walker.pvr", kPvrTypeRgba8888, 16, 16, 0},
        // The levels' surfaces: eight bands of 128 stacked, mipmapped.
        {"world_nm.pvr", kPvrTypeRgb888, 128, 1024, 10},
        {"level1.pvr", kPvrTypeRgb565, 128, 1024, 10},
        {"level2.pvr", kPvrTypeRgb565, 128, 1024, 10},
        {"level3.pvr", kPvrTypeRgb565, 128, 1024, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        Loaded file;
        Load(c.file, file);
        PvrImage image;
        ASSERT_TRUE(PvrParse(file.data, size_t(file.size), image));
        EXPECT_EQ(image.pixelType, c.type);
        EXPECT_EQ(image.header.width, c.width);
        EXPECT_EQ(image.header.height, c.height);
        EXPECT_EQ(image.header.mipMapCount, c.mips);
        EXPECT_EQ(image.levels.size(), c.mips + 1);
    }
    // The wall's top-left texel is mortar (60, 55, 50) in 5-6-5.
    Loaded wall;
    Load("wall.pvr", wall);
    // The texels begin 52 bytes in, after the header, low byte first. The expected value is 7 <<
    // 11 | 13 << 5 | 6, which is 0x39A6.
    const unsigned char *t = wall.Bytes() + 52;
    EXPECT_EQ(t[0] | t[1] << 8, (60 >> 3) << 11 | (55 >> 2) << 5 | (50 >> 3));
}

TEST_F(SampleTextures, LoadThroughTheGameTextureLoader) {
    struct Case {
        const char *file;
        int width, height, mips;
    };
    for (const Case &c : {Case{"wall.pvr", 32, 32, 5}, Case{"sky.pvr", 8, 32, 0}, Case{"walker.pvr", 16, 16, 0}}) {
        SCOPED_TRACE(c.file);
        unsigned int name = 0;
        // Starts at -1 because 0 is a valid answer, the sky's; a loader that never wrote the count
        // would otherwise pass.
        int width = 0, height = 0, mips = -1;
        ASSERT_TRUE(LoadTexture(c.file, &name, &width, &height, &mips));
        EXPECT_NE(name, 0u);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(mips, c.mips);
        glDeleteTextures(1, &name);
    }
}

TEST_F(SampleContent, LevelMapComesFromTheArchiveWithARailOf200Frames) {
    // With no loose copy in the resource folder, the load of level1.map below can only be served
    // from the archive.
    EXPECT_FALSE(Exists(Out("data/level1.map")));
    EXPECT_FALSE(Exists(Out("data/level1.xan")));
    ASSERT_TRUE(Exists(Out("data/level1.pkz")));
    Loaded map;
    Load("level1.map", map);
    const unsigned char *p = map.Bytes();
    size_t left = size_t(map.size);

    CameraAnim rail;
    const unsigned int used = rail.Load(p, left);
    // A four-byte frame count and 28 bytes a frame: 4 + 28 * 200 = 5604 bytes used, which is where
    // the vertex block starts.
    ASSERT_EQ(used, 4u + 28u * 200u);
    EXPECT_EQ(rail.GetNumFrames(), 200u);
    Vector3 first, last;
    rail.Eval(0, &first, nullptr);
    rail.Eval(rail.GetMaxFrame(), &last, nullptr);
    EXPECT_FLOAT_EQ(first.z, -2880.0f);
    EXPECT_FLOAT_EQ(last.z, 2880.0f);
    EXPECT_FLOAT_EQ(last.y, 72.0f);
    p += used;
    left -= used;

    ASSERT_GE(left, 4u);
    const uint32_t vertices = U32(p);
    ASSERT_GT(vertices, 0u);
    // Triangles name their vertices with 16-bit indices, so 65535 is the highest that can be
    // reached.
    ASSERT_LE(vertices, 65536u);
    // Checked before the pointer moves, as left is unsigned and would wrap to a huge value if more
    // were taken than remains. The size_t cast does the product in the wider type.
    ASSERT_GE(left, 4 + 24 * size_t(vertices));
    p += 4 + 24 * size_t(vertices);
    left -= 4 + 24 * size_t(vertices);
    // An index block sits between the vertices and the sets. Here it takes four bytes, too few for
    // one triangle of three 16-bit indices, so the geometry is all in the sets.
    const unsigned int skipped = MeshIndices::SkipLoad(p, left);
    ASSERT_EQ(skipped, 4u);
    p += skipped;
    left -= skipped;
    ASSERT_GE(left, 4u);
    const uint32_t sets = U32(p);
    // One set for each of the rail's 200 frames.
    EXPECT_EQ(sets, 200u);
    p += 4;
    left -= 4;
    size_t drawn = 0;
    for (uint32_t s = 0; s < sets; ++s) {
        MeshIndices set;
        const unsigned int n = set.Load(p, left, vertices);
        // Zero means the set did not load, and p would then stay where it is for every later pass.
        ASSERT_GT(n, 0u) << "set " << s;
        EXPECT_EQ(set.indices.size() % 3, 0u);
        drawn += set.indices.size() ? 1 : 0;
        p += n;
        left -= n;
    }
    // No set is empty: drawn counts those with at least one index.
    EXPECT_EQ(drawn, sets);
    // The sets end exactly at the end of the file, so nothing was left over or misread in size.
    EXPECT_EQ(left, 0u);
    EXPECT_TRUE(debug.Errors().empty()) << debug.Errors();
}

// A level's image repeats along u only: every triangle of every level keeps
// its texture coordinates inside one of the image's eight bands, or it would
// show a slice of the next surface. The faces flat on the floor (y = 0) and
// on the roof (the highest y) lie under the floor and ceiling pieces.
TEST_F(SampleContent, EveryLevelTriangleStaysInsideOneBand) {
    for (const char *level : {"level1.map", "level2.map", "level3.map"}) {
        SCOPED_TRACE(level);
        Loaded map;
        Load(level, map);
        const unsigned char *p = map.Bytes();
        size_t left = size_t(map.size);
        ASSERT_GE(left, 4u);
        // The rail is stepped over by its size alone, 4 + 28 bytes per frame. The check after it
        // asks for four bytes more, so that the vertex count can be read too.
        const size_t rail = 4 + 28 * size_t(U32(p));
        ASSERT_GE(left, rail + 4);
        p += rail;
        left -= rail;
        const uint32_t count = U32(p);
        ASSERT_GE(left, 4 + 24 * size_t(count));
        std::vector<float> v(count), y(count);
        float roof = 0.0f;
        for (uint32_t i = 0; i < count; ++i) {
            // Of a vertex's 24 bytes, the height is the float at byte 4 and v the one at byte 20.
            // memcpy reads them without needing p to be aligned for floats.
            memcpy(&y[i], p + 4 + 24 * size_t(i) + 4, 4);
            memcpy(&v[i], p + 4 + 24 * size_t(i) + 20, 4);
            roof = std::max(roof, y[i]);
        }
        p += 4 + 24 * size_t(count);
        left -= 4 + 24 * size_t(count);
        const unsigned int skipped = MeshIndices::SkipLoad(p, left);
        p += skipped;
        left -= skipped;
        ASSERT_GE(left, 4u);
        const uint32_t sets = U32(p);
        p += 4;
        left -= 4;
        int outside = 0;
        size_t triangles = 0;
        for (uint32_t s = 0; s < sets; ++s) {
            MeshIndices set;
            const unsigned int n = set.Load(p, left, count);
            ASSERT_GT(n, 0u);
            p += n;
            left -= n;
            // The count goes up in the loop header, so triangles passed over by continue are
            // counted as well. The t + 2 test ignores an incomplete triple at the end.
            for (size_t t = 0; t + 2 < set.indices.size(); t += 3, ++triangles) {
                const unsigned short i0 = set.indices[t], i1 = set.indices[t + 1], i2 = set.indices[t + 2];
                // Exact comparison is meant: a face counts as flat only if its three corners store
                // the same height.
                const bool flat = y[i0] == y[i1] && y[i1] == y[i2];
                if (flat && (y[i0] == 0.0f || y[i0] == roof)) continue;
                const float a = v[i0], b = v[i1], c = v[i2];
                const float low = std::min({a, b, c}), high = std::max({a, b, c});
                // The lowest v picks the band and the highest must not pass that band's end. With
                // low = 0.25 the band is 2 and ends at 3 / 8 = 0.375, so a high of 0.375 passes
                // and 0.38 is counted as outside. There is no tolerance, so a low a hair under
                // 0.25 falls into band 1 and fails the triangle.
                const float band = std::floor(low * 8.0f);
                if (low < 0.0f || high > (band + 1.0f) / 8.0f) ++outside;
            }
        }
        // Without this a level with no triangles would pass the band check.
        EXPECT_GT(triangles, 0u);
        EXPECT_EQ(outside, 0);
    }
}

TEST_F(SampleContent, SkyMapIsOneFrameAndOneSet) {
    Loaded map;
    Load("skydome.map", map);
    CameraAnim rail;
    const unsigned int used = rail.Load(map.Bytes(), size_t(map.size));
    // 4 + 28 * 1 bytes: a rail of a single frame.
    ASSERT_EQ(used, 32u);
    // Starts away from the origin, so a zero afterwards shows that Eval wrote the position.
    Vector3 at(1, 1, 1);
    Quat turn;
    rail.Eval(0, &at, &turn);
    EXPECT_EQ(at.x, 0.0f);
    EXPECT_EQ(turn.w, 1.0f);
    const unsigned char *p = map.Bytes() + used;
    const uint32_t vertices = U32(p);
    p += 4 + 24 * size_t(vertices);
    // Only four bytes are offered, so the index block must be the same short one as in the level.
    p += MeshIndices::SkipLoad(p, 4);
    EXPECT_EQ(U32(p), 1u);
}

TEST_F(SampleContent, AnimationGroupsLoadAndPlay) {
    unsigned size = 0;
    boost::shared_array<unsigned char> block = Block("level1.xan", size);
    XAnimGroup group(block, size);
    EXPECT_EQ(group.Count(), 2u);
    ASSERT_NE(group.Get("swing"), nullptr);
    XAnimPlayer bob(group.Get("crate_bob"));
    // Fifteen ticks take the bob to the middle of its turn, where both values below are known.
    for (int i = 0; i < 15; ++i) bob.Tick();
    Vector3 at;
    Quat turn;
    bob.GetCurrent(at, turn);
    // The rotation checked next is a quaternion, which stores the sine of half the angle: half of
    // a quarter turn is 45 degrees, so y is sin(22.5°), about 0.383.
    EXPECT_NEAR(at.y, 16.0f, 1e-4f);
    // Half way through a quarter turn about +Y.
    EXPECT_NEAR(turn.y, std::sin(3.14159265f / 8), 1e-3f);

    boost::shared_array<unsigned char> skyBlock = Block("skydome.xan", size);
    XAnimGroup empty(skyBlock, size);
    // A group without animations is valid: it loads with a count of zero and reports no error.
    EXPECT_EQ(empty.Count(), 0u);
    EXPECT_TRUE(debug.Errors().empty()) << debug.Errors();
}

TEST_F(SampleContent, FigureLoadsAsAModelWithItsAnimations) {
    Properties props;
    props.Set("name", "walker");
    props.Set("filename", std::string("walker.mdl"));
    ModelMdl model(props);
    ASSERT_FALSE(model.GetTexCoords().empty());
    // There is one texture coordinate per vertex. The animations bring only positions, so each of
    // their frames must have this same number of vertices, as the loop below checks.
    EXPECT_EQ(model.GetVerticesNeeded(), model.GetTexCoords().size());
    model.AddAnimation("idle", "walker_idle.anm");
    model.AddAnimation("walk", "walker_walk.anm");
    EXPECT_EQ(model.GetAnimationCount(), 2u);
    ASSERT_TRUE(model.SetAnimation("walk"));
    // The frame count is that of the current animation, so SetAnimation has to come first; it
    // changes to 20 once idle is chosen.
    EXPECT_EQ(model.GetFrameCount(), 24u);
    const ModelMdl::Animation *walk = model.GetCurrentAnimation();
    for (const auto &frame : walk->frames) EXPECT_EQ(frame.vertexCount, model.GetTexCoords().size());
    // The left leg's foot swings from back to front.
    EXPECT_NE(walk->frames[0].vertices[87].z, walk->frames[12].vertices[87].z);
    ASSERT_TRUE(model.SetAnimation("idle"));
    EXPECT_EQ(model.GetFrameCount(), 20u);
    EXPECT_TRUE(debug.Errors().empty()) << debug.Errors();
    EXPECT_TRUE(debug.Prints().empty()) << debug.Prints();
}

TEST_F(SampleContent, BreakableAndDecorFiguresLoadWithTheirAnimations) {
    struct Case {
        const char *name;
        const char *anim;
        unsigned frames;
    } cases[] = {
        {"crate", "idle", 1},   {"crate", "dobreak", 12}, {"barrel", "idle", 1},
        {"barrel", "dobreak", 10}, {"lantern", "idle", 40}, {"lantern", "gust", 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.anim);
        Properties props;
        props.Set("name", c.name);
        props.Set("filename", std::string(c.name) + ".mdl");
        ModelMdl model(props);
        ASSERT_FALSE(model.GetTexCoords().empty());
        // The builder names an animation file after the figure and the animation, as in
        // crate_dobreak.anm.
        model.AddAnimation(c.anim, std::string(c.name) + "_" + c.anim + ".anm");
        ASSERT_TRUE(model.SetAnimation(c.anim));
        EXPECT_EQ(model.GetFrameCount(), c.frames);
        for (const auto &frame : model.GetCurrentAnimation()->frames)
            EXPECT_EQ(frame.vertexCount, model.GetTexCoords().size());
    }
    // The break moves the pieces: the last frame is not the first.
    Properties props;
    props.Set("name", "crate");
    props.Set("filename", std::string("crate.mdl"));
    ModelMdl crate(props);
    crate.AddAnimation("dobreak", "crate_dobreak.anm");
    ASSERT_TRUE(crate.SetAnimation("dobreak"));
    const ModelMdl::Animation *anim = crate.GetCurrentAnimation();
    bool moved = false;
    // One vertex at another height is enough. Index 11 is the last of the 12 frames that the table
    // above expects of this animation.
    for (size_t i = 0; i < anim->frames[0].vertexCount; ++i)
        moved |= anim->frames[0].vertices[i].y != anim->frames[11].vertices[i].y;
    EXPECT_TRUE(moved);
    EXPECT_TRUE(debug.Errors().empty()) << debug.Errors();
}

TEST_F(SampleContent, OutputsAreListedAndTheBuildFolderHoldsThem) {
    const std::string folder = contenttest::ContentFolder();
    EXPECT_EQ(content::OutputsOf(folder + "/figures/walker.fig"),
              (std::vector<std::string>{"walker.mdl", "walker_idle.anm", "walker_walk.anm"}));
    // The build's own resource folder, built by the build itself.
    const char *data = getenv("TOLVANE_DATA");
    // Skipping leaves the test at this point, so the checks below run only where a build folder is
    // given, while the list above is checked everywhere.
    if (!data) GTEST_SKIP() << "no TOLVANE_DATA";
    for (const char *name : {"wall.pvr", "sky.pvr", "walker.pvr", "skydome.map", "skydome.xan", "walker.mdl",
                             "walker_walk.anm", "walker_idle.anm", "level1.pkz"})
        EXPECT_TRUE(Exists(std::string(data) + "/" + name)) << name;
    // The level map belongs in the archive alone; a loose one would mean the build had sent it to
    // the wrong folder.
    EXPECT_FALSE(Exists(std::string(data) + "/level1.map"));
}

TEST_F(SampleContent, SoundsPlayEveryEventTheGameAndItsScriptsName) {
    // Read from the resource folder itself: the sound module never looks into archives.
    SystemModuleSoundDesktop sound(audiokit::kOutputNone);
    ASSERT_TRUE(sound.IsValid());
    sound.LoadPersistentData();
    ASSERT_NE(sound.Project(), nullptr);
    const char *const oneShots[] = {
        "UI/PressBegin", "UI/PressAction", "UI/PressNevermind", "UI/PressDisabled", "UI/LowAmmo", "Ambient/Gong",
        "Player/Step/Normal", "Player/Pain", "Player/Death", "Player/Dodge", "Player/Pickup/Health",
        "Player/Pickup/Ammo", "Player/Constriction/Break", "Weapons/Minigun/Fire", "Weapons/Minigun/FireEnd",
        "Weapons/Minigun/Reload", "Weapons/Shotgun/Fire", "Weapons/Shotgun/Reload", "Weapons/Shotgun/ReloadEnd",
        "Weapons/Raise", "Weapons/Lower", "Impact/Bullet/Flesh"};
    const char *const loops[] = {"Music/Loop", "Ambient/HallWind", "Weapons/Minigun/FireLoop"};
    std::vector<boost::shared_ptr<SoundInstance>> once, looping;
    for (const char *name : oneShots) once.push_back(sound.PlaySoundEx(name, Vector3(0, 0, 1)));
    for (const char *name : loops) looping.push_back(sound.PlaySoundEx(name, Vector3(0, 0, 1)));
    // Asked before the first Render, so that a sound finished later is known to have been playing
    // first.
    for (const auto &s : once) EXPECT_FALSE(s->IsFinished());
    // Four seconds: longer than every one-shot and every loop.
    std::vector<int16_t> mix(2 * 22050);
    // Each pass renders one second over the same buffer. The samples are not looked at; the passes
    // only move time on.
    for (int i = 0; i < 4; ++i) sound.Kit()->Render(mix.data(), 22050);
    // The instances were pushed in the order of the names, so one index serves both and a failure
    // can name its event.
    for (size_t i = 0; i < once.size(); ++i) EXPECT_TRUE(once[i]->IsFinished()) << oneShots[i];
    for (size_t i = 0; i < looping.size(); ++i) EXPECT_FALSE(looping[i]->IsFinished()) << loops[i];
    EXPECT_EQ(debug.Prints(), "");
    // The banks stay small: every monster kind brings a handful of sounds,
    // and the effects together stay under what one bank may hold. Each
    // music track fills a bank of its own, within that cap.
    uint64_t effects = 0;
    for (const std::string &name : content::OutputsOf(contenttest::ContentFolder() + "/sounds/tolvane.sounds")) {
        struct stat st;
        // Must stop the test on failure, since st holds nothing usable then.
        ASSERT_EQ(stat(Out("data/" + name).c_str(), &st), 0) << name;
        EXPECT_LE(uint64_t(st.st_size), soundmake::kMaxBankBytes) << name;
        // Everything not named Music adds to the sum, the project file included, so the total is
        // slightly more than the effects banks alone.
        if (name.rfind("Music", 0) != 0) effects += uint64_t(st.st_size);
    }
    EXPECT_LT(effects, soundmake::kMaxBankBytes);
}
