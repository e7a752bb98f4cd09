/*
 * Checks how ModelMdl loads model and vertex-animation files, picks animations and frames, and
 * fills its material slots. Most tests put byte images into in-memory files, build a model from a
 * Properties bag, add animations by name, select one, and then compare the getters and the
 * captured output. The order matters: an animation has to be added before it can be selected, and
 * setting a frame has no effect until one is current. The damaged and oversized inputs show that a
 * refused file leaves the model or animation empty and prints an error.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "Engine/Application.h"
#include "Engine/ApplicationModule.h"
#include "Engine/Material.h"
#include "Engine/ModelMdl.h"
#include "Engine/Properties.h"
#include "kit/DebugCapture.h"
#include "kit/GeometryFiles.h"
#include "kit/MemoryFiles.h"

using testkit::AnimVertex;
using testkit::Bytes;

namespace {

// Puts the same x in the whole frame and the vertex number in y, so a value read back tells both
// which frame and which vertex it came from. With Frame(4, 20), vertex 3 is x 20, y 3, colour 1,
// 2, 3, 4. In a file such a frame takes 4 bytes of count plus 10 per vertex, here 44.
std::vector<AnimVertex> Frame(int vertices, int16_t x) {
    std::vector<AnimVertex> frame;
    for (int i = 0; i < vertices; ++i) frame.push_back({x, int16_t(i), 0, 1, 2, 3, 4});
    return frame;
}

// Gives each test its own in-memory files and captured output, with one quad model and two
// animations of different length (3 and 2 frames), so that a frame count reveals which animation
// is current.
class ModelMdlFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Four vertices, two triangles.
        files.Add("quad.mdl", testkit::ModelFile({{0, 0}, {0, 1}, {1, 0}, {1, 1}}, {0, 1, 2, 2, 1, 3}));
        files.Add("walk.anm", testkit::VertexAnimationFile({Frame(4, 10), Frame(4, 20), Frame(4, 30)}));
        files.Add("run.anm", testkit::VertexAnimationFile({Frame(4, 40), Frame(4, 50)}));
    }
    // An empty fileName leaves the "filename" key out altogether, which gives a model that loads
    // no file. The fixed name "monster" is what the expected error texts contain.
    boost::shared_ptr<ModelMdl> Make(const std::string &fileName) {
        Properties props;
        props.Set("name", "monster");
        if (!fileName.empty()) props.Set("filename", fileName);
        return boost::shared_ptr<ModelMdl>(new ModelMdl(props));
    }

    testkit::MemoryFiles files;
    testkit::DebugCapture debug;
};

}  // namespace

TEST_F(ModelMdlFiles, LoadsTexCoordsIndicesAndAnimations) {
    boost::shared_ptr<ModelMdl> model = Make("quad.mdl");
    EXPECT_EQ(model->name, "monster");
    ASSERT_EQ(model->GetTexCoords().size(), 4u);
    EXPECT_EQ(model->GetTexCoords()[3].uv.x, 1.0f);
    EXPECT_EQ(model->GetIndices().indices, std::vector<unsigned short>({0, 1, 2, 2, 1, 3}));
    // The vertices needed follow from the highest index, not from the number of indices: 3 + 1 = 4
    // here, although there are six indices.
    EXPECT_EQ(model->GetVerticesNeeded(), 4u);

    EXPECT_EQ(model->GetAnimationCount(), 0u);
    EXPECT_EQ(model->GetFrameCount(), 0u);
    model->AddAnimation("walk", "walk.anm");
    model->AddAnimation("run", "run.anm");
    EXPECT_EQ(model->GetAnimationCount(), 2u);
    EXPECT_TRUE(model->HasAnimation("walk"));
    EXPECT_FALSE(model->HasAnimation("jump"));

    ASSERT_TRUE(model->SetAnimation("walk"));
    // Later inserts must not disturb the current animation.
    model->AddAnimation("a", "run.anm");
    // "a" sorts before "walk" and "zz" after it, so the current animation is tested against
    // inserts on both sides of its name.
    model->AddAnimation("zz", "run.anm");
    EXPECT_EQ(model->GetFrameCount(), 3u);
    const ModelMdl::Animation *walk = model->GetCurrentAnimation();
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->frames[2].vertexCount, 4u);
    // Frame 2 was built as Frame(4, 30), hence x 30; vertex 3 of any of these frames has y 3.
    EXPECT_EQ(walk->frames[2].vertices[0].x, 30);
    EXPECT_EQ(walk->frames[1].vertices[3].y, 3);
    EXPECT_EQ(walk->frames[1].vertices[3].color[3], 4);
    EXPECT_TRUE(debug.Errors().empty()) << debug.Errors();
    EXPECT_TRUE(debug.Prints().empty()) << debug.Prints();
}

TEST_F(ModelMdlFiles, FramesAndAnimationSelection) {
    boost::shared_ptr<ModelMdl> model = Make("quad.mdl");
    model->AddAnimation("walk", "walk.anm");
    model->AddAnimation("run", "run.anm");
    model->SetAnimationFrame(1.0f);  // no current animation yet: ignored
    EXPECT_EQ(model->GetCurrentFrame(), 0u);
    ASSERT_TRUE(model->SetAnimation("walk"));
    // The cases run in order on one model, because an out-of-range frame is ignored and leaves the
    // previous one in place. With 3 frames, 2.9 truncates to 2, then 3.0 and 100 keep that 2. The
    // last pair tells ignoring from clamping: 1.5 sets 1, and 1e30 leaves 1 where a clamp would
    // give 2.
    struct Case {
        float in;
        unsigned int frame;
    } cases[] = {{2.9f, 2}, {3.0f, 2}, {100.0f, 2}, {-1.0f, 0}, {1.5f, 1}, {1e30f, 1}};
    for (const Case &c : cases) {
        model->SetAnimationFrame(c.in);
        EXPECT_EQ(model->GetCurrentFrame(), c.frame) << c.in;
    }
    // The frame survives a change of animation.
    model->SetAnimationFrame(2.0f);
    ASSERT_TRUE(model->SetAnimation("run"));
    // The kept frame can lie past the end of the new animation: frame 2 is still current while
    // "run" has just frames 0 and 1. Code that indexes frames with GetCurrentFrame must compare it
    // with GetFrameCount first.
    EXPECT_EQ(model->GetCurrentFrame(), 2u);
    EXPECT_EQ(model->GetFrameCount(), 2u);
    // An animation without frames has no frame 0: a negative frame (which
    // truncates to 0) is ignored like any other, and so is NaN.
    files.Add("empty.anm", testkit::VertexAnimationFile({}));
    model->AddAnimation("empty", "empty.anm");
    ASSERT_TRUE(model->SetAnimation("empty"));
    EXPECT_EQ(model->GetFrameCount(), 0u);
    for (float frame : {-1.0f, -0.5f, 0.0f, std::nanf("")}) {
        model->SetAnimationFrame(frame);
        EXPECT_EQ(model->GetCurrentFrame(), 2u) << frame;
    }
    ASSERT_TRUE(model->SetAnimation("run"));

    // An unknown name: one error, then remembered silently.
    EXPECT_FALSE(model->SetAnimation("jump"));
    EXPECT_EQ(debug.Errors(), "ERROR: Model(monster) - unknown anim 'jump'\n");
    EXPECT_TRUE(model->SetAnimation("jump"));
    EXPECT_EQ(debug.Errors(), "ERROR: Model(monster) - unknown anim 'jump'\n");
    // The second call returned true for the same unknown name, so true does not prove that an
    // animation is current. Callers still have to handle a null GetCurrentAnimation and a frame
    // count of 0.
    EXPECT_EQ(model->GetCurrentAnimation(), nullptr);
    EXPECT_EQ(model->GetFrameCount(), 0u);
}

TEST_F(ModelMdlFiles, FirstFileUnderANameStays) {
    boost::shared_ptr<ModelMdl> model = Make("quad.mdl");
    model->AddAnimation("walk", "walk.anm");
    model->AddAnimation("walk", "run.anm");
    // The name is checked before the file is opened, so a repeated name costs no read. The 3
    // frames below are those of walk.anm; run.anm would give 2.
    EXPECT_EQ(files.Reads("run.anm"), 0);
    model->SetAnimation("walk");
    EXPECT_EQ(model->GetFrameCount(), 3u);
}

TEST_F(ModelMdlFiles, MissingFilesAndTexCoordsFreeModel) {
    boost::shared_ptr<ModelMdl> none = Make("");
    EXPECT_TRUE(none->GetTexCoords().empty());
    EXPECT_TRUE(none->GetIndices().indices.empty());
    // A model without a file name is a normal case and prints nothing, unlike a file name that
    // cannot be found.
    EXPECT_TRUE(debug.All().empty());
    none->AddAnimation("walk", "nowhere.anm");
    EXPECT_EQ(debug.Errors(), "\n??? MISSING ANM FILE FOR 'walk' IN MODEL 'monster'\n");
    EXPECT_FALSE(none->HasAnimation("walk"));

    debug.Clear();
    // With no texture coordinates there is no count to hold the indices against, so they are
    // accepted and the file draws just a warning. The vertices needed still come from the highest
    // index, 2 + 1 = 3.
    files.Add("bare.mdl", testkit::ModelFile({}, {0, 1, 2}));
    boost::shared_ptr<ModelMdl> bare = Make("bare.mdl");
    EXPECT_EQ(debug.Prints(), "Warning: bare.mdl has no texture coordinates.\n");
    EXPECT_EQ(bare->GetIndices().indices, std::vector<unsigned short>({0, 1, 2}));
    EXPECT_EQ(bare->GetVerticesNeeded(), 3u);
}

TEST_F(ModelMdlFiles, EmptyFramesAreSkippedByFourBytes) {
    // A frame of 0 vertices is its 4-byte count and nothing more, so the counts lie at offsets 4,
    // 8 and 52: the middle frame takes 4 + 40 bytes. Reading it at the wrong offset would lose the
    // x of 7. Empty frames are also exempt from the model's need for 4 vertices, while a frame of
    // 3 is refused.
    files.Add("gaps.anm", testkit::VertexAnimationFile({Frame(0, 0), Frame(4, 7), Frame(0, 0)}));
    boost::shared_ptr<ModelMdl> model = Make("quad.mdl");
    model->AddAnimation("gaps", "gaps.anm");
    ASSERT_TRUE(model->SetAnimation("gaps"));
    const ModelMdl::Animation *anim = model->GetCurrentAnimation();
    // Has to be a fatal check, since the lines below index frames 0 to 2.
    ASSERT_EQ(anim->frames.size(), 3u);
    EXPECT_EQ(anim->frames[0].vertexCount, 0u);
    EXPECT_TRUE(anim->frames[0].vertices.empty());
    EXPECT_EQ(anim->frames[1].vertices[0].x, 7);
    EXPECT_EQ(anim->frames[2].vertexCount, 0u);

    files.Add("none.anm", testkit::VertexAnimationFile({}));
    model->AddAnimation("none", "none.anm");
    // An animation of zero frames counts as loaded: it can be selected, and differs from an
    // unknown name in that no error is printed.
    ASSERT_TRUE(model->SetAnimation("none"));
    EXPECT_EQ(model->GetFrameCount(), 0u);
}

TEST_F(ModelMdlFiles, DamagedModelFilesAreRefused) {
    Bytes good = testkit::ModelFile({{0, 0}, {0, 1}, {1, 0}}, {0, 1, 2});
    Bytes hugeCount;
    // 0x20000000 coordinates of 8 bytes make exactly 2^32 bytes, which becomes 0 in 32-bit
    // arithmetic. A size check done in that width would let the count pass.
    testkit::PutU32(hugeCount, 0x20000000u);
    Bytes hugeIndices = testkit::ModelFile({{0, 0}}, {});
    // With one coordinate the index count starts at byte 4 + 8 = 12. These little-endian bytes
    // make it 0x7FFFFFFF, with no index data behind it.
    hugeIndices[12] = 0xFF, hugeIndices[13] = 0xFF, hugeIndices[14] = 0xFF, hugeIndices[15] = 0x7F;
    // The good file has 3 coordinates, so its index block starts at 4 + 3 * 8 = 28, and cutting
    // there removes even the index count. Index 3 is the first one past three coordinates.
    struct Case {
        const char *what;
        Bytes bytes;
    } cases[] = {
        {"texture coordinates past the end", hugeCount},
        {"index count past the end", hugeIndices},
        {"last index cut off", Bytes(good.begin(), good.end() - 1)},
        {"no index block", Bytes(good.begin(), good.begin() + 28)},
        {"index past the texture coordinates", testkit::ModelFile({{0, 0}, {0, 1}, {1, 0}}, {0, 1, 3})},
        {"three bytes", Bytes(good.begin(), good.begin() + 3)},
    };
    for (const Case &c : cases) {
        // The same file name serves every case, so the loop relies on Add replacing the earlier
        // bytes.
        files.Add("bad.mdl", c.bytes);
        debug.TakeOut();
        boost::shared_ptr<ModelMdl> model = Make("bad.mdl");
        std::string out = debug.TakeOut();
        EXPECT_NE(out.find("ERROR: model file 'bad.mdl'"), std::string::npos) << c.what << ": " << out;
        // A refused file leaves nothing behind, even where the coordinates were readable and just
        // the last index was cut off. No half-loaded model may remain.
        EXPECT_TRUE(model->GetTexCoords().empty()) << c.what;
        EXPECT_TRUE(model->GetIndices().indices.empty()) << c.what;
        EXPECT_EQ(model->GetVerticesNeeded(), 0u) << c.what;
    }
}

TEST_F(ModelMdlFiles, DamagedOrShortAnimationsAreRefused) {
    Bytes good = testkit::VertexAnimationFile({Frame(4, 1), Frame(4, 2)});
    Bytes hugeFrames;
    testkit::PutU32(hugeFrames, 0xFFFFFFFFu);
    Bytes hugeVertices;
    testkit::PutU32(hugeVertices, 1);
    // 0x19999999 vertices of 10 bytes make 4294967290, six short of 2^32. The product still fits
    // 32 bits, but adding the 8 bytes before the vertices would wrap round, so the check must not
    // add in that width.
    testkit::PutU32(hugeVertices, 0x19999999u);
    struct Case {
        const char *what;
        Bytes bytes;
        const char *message;
    } cases[] = {
        {"frame count past the end", hugeFrames, "is damaged"},
        {"vertex count past the end", hugeVertices, "is damaged"},
        {"last vertex cut off", Bytes(good.begin(), good.end() - 1), "is damaged"},
        {"second frame missing", Bytes(good.begin(), good.begin() + 44), "is damaged"},
        {"frame shorter than the triangles need",
         testkit::VertexAnimationFile({Frame(4, 1), Frame(3, 2)}), "the model's triangles need 4"},
        {"count only", Bytes(good.begin(), good.begin() + 2), "is damaged"},
    };
    for (const Case &c : cases) {
        // The damaged file is refused when the animation is added, not when it is selected, so the
        // model never lists the name.
        boost::shared_ptr<ModelMdl> model = Make("quad.mdl");
        files.Add("bad.anm", c.bytes);
        debug.TakeOut();
        model->AddAnimation("walk", "bad.anm");
        std::string out = debug.TakeOut();
        EXPECT_NE(out.find("ERROR: vertex-animation file 'bad.anm' for 'walk' of model 'monster'"),
                  std::string::npos)
            << c.what << ": " << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.what << ": " << out;
        EXPECT_FALSE(model->HasAnimation("walk")) << c.what;
    }
}

TEST(ModelMdlVtxAnm, LoadAnswersTheBytesUsed) {
    Bytes bytes = testkit::VertexAnimationFile({Frame(2, 5), Frame(0, 0), Frame(1, 6)});
    bytes.push_back(0x77);
    ModelMdl::Animation anim;
    // The sum follows the file: the frame count, then 2, 0 and 1 vertices with a count before
    // each, 46 bytes in total. The extra byte 0x77 is neither counted nor an error.
    EXPECT_EQ(anim.Load(bytes.data(), bytes.size()), 4u + (4 + 20) + 4 + (4 + 10));
    ASSERT_EQ(anim.frames.size(), 3u);
    EXPECT_EQ(anim.frames[2].vertices[0].x, 6);
    Bytes none = testkit::VertexAnimationFile({});
    ModelMdl::Animation empty;
    // An animation without frames still uses its 4-byte count, so a result of 0 is free to mean
    // refusal.
    EXPECT_EQ(empty.Load(none.data(), none.size()), 4u);
    EXPECT_TRUE(empty.frames.empty());
}

namespace {

// An application whose active module stores the materials "red" and "blue".
class ModelMaterials : public ::testing::Test {
protected:
    void SetUp() override {
        // The old application is saved before anything can fail, because TearDown runs even after
        // a fatal check in SetUp and puts the saved pointer back.
        saved = gApplication;
        gApplication.reset(new Application);
        module = new ApplicationModule;
        gApplication->SetActiveModule(module);
        for (const char *name : {"red", "blue"}) {
            Properties props;
            props.Set("classname", "MaterialBlank");
            props.Set("name", name);
            // The local pointer is gone after each pass, so the tests depend on the resource
            // manager holding the material. Stored fetches it from there for comparison.
            boost::shared_ptr<Material> made;
            ASSERT_TRUE(module->GetResourceManager().CreateResource(made, props));
        }
    }
    void TearDown() override { gApplication = saved; }

    boost::shared_ptr<Material> Stored(const std::string &name) {
        return module->GetResourceManager().materials.Get(name);
    }

    testkit::DebugCapture debug;
    boost::shared_ptr<Application> saved;
    ApplicationModule *module = nullptr;
};

}  // namespace

TEST_F(ModelMaterials, SlotsComeFromTheMaterialKeys) {
    Properties both;
    both.Set("name", "m");
    both.Set("material", "red");
    both.Set("material0", "blue");
    both.Set("material2", "red");
    ModelMdl model(both);
    // "material0" wins over the plain "material" key for slot 0. Slot 1 was not given and stays
    // null without disturbing slot 2.
    EXPECT_EQ(model.GetMaterial(0), Stored("blue"));
    EXPECT_FALSE(model.GetMaterial(1));
    EXPECT_EQ(model.GetMaterial(2), Stored("red"));
    EXPECT_EQ(model.GetMaterial(), Stored("blue"));
    EXPECT_TRUE(model.IsValid());
    EXPECT_TRUE(debug.Prints().empty()) << debug.Prints();

    Properties five;
    five.Set("name", "five");
    five.Set("material5", "red");
    ModelMdl late(five);
    EXPECT_EQ(late.GetMaterial(5), Stored("red"));
    EXPECT_FALSE(late.GetMaterial(6));
    // Validity depends on the active slot, which starts as 0 and is empty here. The material in
    // slot 5 counts once that slot is made active. No model file is needed for either result.
    EXPECT_FALSE(late.IsValid());
    late.SetActiveMaterial(5);
    EXPECT_TRUE(late.IsValid());
}

TEST_F(ModelMaterials, UnknownMaterialsArePrinted) {
    Properties props;
    props.Set("name", "m");
    props.Set("material", "ghost");
    props.Set("material3", "phantom");
    ModelMdl model(props);
    // The plain key is reported as index 0. A failed slot stays empty and does not stop the later
    // ones from being tried, so both messages appear.
    EXPECT_EQ(debug.Errors(),
              "Model m failed to load material ghost in index 0 (material=)\n"
              "Model m failed to load material phantom in index 3\n");
    EXPECT_FALSE(model.GetMaterial(0));
    EXPECT_FALSE(model.GetMaterial(3));
    EXPECT_FALSE(model.IsValid());
}

TEST_F(ModelMdlFiles, SmallFilesCannotDemandGigabytes) {
    // The shape of a vertex-animation file of zeros under a frame count that
    // fills it: each empty frame costs 4 bytes in the file and far more in memory.
    Bytes emptyFrames;
    testkit::PutU32(emptyFrames, 70000);
    // The data really fills the counts, 4 + 4 * 70000 = 280004 bytes here, so the file passes the
    // end-of-data checks and just the limit of 65536 can refuse it.
    emptyFrames.resize(4 + 4 * 70000, 0);
    Bytes wideFrame;
    testkit::PutU32(wideFrame, 1);
    testkit::PutU32(wideFrame, 70000);
    wideFrame.resize(8 + 10 * 70000, 0);
    struct Case {
        const char *what;
        Bytes bytes;
        const char *message;
    } cases[] = {
        {"frames over the budget", emptyFrames, "ERROR: vertex animation: 70000 frames, more than the 65536 allowed"},
        {"vertices over the budget", wideFrame,
         "ERROR: vertex animation: frame 0 holds 70000 vertices, more than the 65536 allowed"},
    };
    for (const Case &c : cases) {
        boost::shared_ptr<ModelMdl> model = Make("quad.mdl");
        files.Add("big.anm", c.bytes);
        debug.TakeOut();
        model->AddAnimation("walk", "big.anm");
        std::string out = debug.TakeOut();
        // Two messages are expected: one from the loader naming the limit, and one naming the
        // file, the animation and the model.
        EXPECT_NE(out.find(c.message), std::string::npos) << c.what << ": " << out;
        EXPECT_NE(out.find("ERROR: vertex-animation file 'big.anm' for 'walk' of model 'monster'"), std::string::npos)
            << out;
        EXPECT_FALSE(model->HasAnimation("walk")) << c.what;
    }

    Bytes manyCoords;
    testkit::PutU32(manyCoords, 70000);
    // The last 4 zero bytes are an index count of 0, which keeps the file complete. The limit of
    // 65536 matches what unsigned short indices can address, 0 to 65535.
    manyCoords.resize(4 + 8 * 70000 + 4, 0);
    files.Add("wide.mdl", manyCoords);
    debug.TakeOut();
    boost::shared_ptr<ModelMdl> wide = Make("wide.mdl");
    std::string out = debug.TakeOut();
    EXPECT_NE(out.find("ERROR: model file 'wide.mdl': 70000 texture coordinates, more than the 65536 vertices"),
              std::string::npos)
        << out;
    EXPECT_TRUE(wide->GetTexCoords().empty());
}

TEST(ModelMdlVtxAnm, AnAnimationOverTheMemoryBudgetIsRefused) {
    // 7,000 frames of 1,000 vertices: each count within its limit, the whole over 64 MB.
    const unsigned frames = 7000, vertices = 1000;
    // One frame takes 4 + 10 * 1000 = 10004 bytes. The vertices alone come to 70,000,000 bytes,
    // above the 67,108,864 of 64 MB, though 7000 and 1000 both stay below 65536.
    Bytes bytes(4 + size_t(frames) * (4 + 10 * vertices), 0);
    // Writes v with the lowest byte first, as the file format has it: 7000 is 0x1B58 and becomes
    // 58 1B 00 00.
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
    };
    put(0, frames);
    // Frame f has its count at 4 + f * 10004, so frame 1 at 10008; the vertices between stay zero.
    for (unsigned f = 0; f < frames; ++f) put(4 + size_t(f) * (4 + 10 * vertices), vertices);
    ModelMdl::Animation anim;
    // There is no DebugCapture in this test, so the error is taken from standard output. The
    // capture must be ended by GetCapturedStdout, also when the load fails.
    testing::internal::CaptureStdout();
    EXPECT_EQ(anim.Load(bytes.data(), bytes.size()), 0u);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("ERROR: vertex animation: 7000 frames would take"), std::string::npos) << out;
    EXPECT_TRUE(anim.frames.empty());
}
