/*
 * Follows textures from PVR file to pixels on the frame: loading, sharing one GL texture between
 * holders of a file, filters, the record of bound textures and the count against the memory
 * ceiling. TextureTest serves small generated files from memory and counts their reads. The last
 * two tests run on the plain graphics fixture with the real file module over a temporary folder,
 * and put the previous gFile back at the end. Where colours matter, the tests draw a quad and read
 * pixels at texel centres, so linear filtering mixes in no neighbour.
 */
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <memory>

#include "Engine/Material.h"
#include "Engine/Properties.h"
#include "Engine/Texture.h"
#include "MaterialDraw.h"
#include "Target/desktop/PvrTexture.h"
#include "kit/DebugCapture.h"
#include "kit/GfxKit.h"
#include "kit/GlDraw.h"
#include "kit/GlKit.h"
#include "kit/MemoryFiles.h"
#include "kit/PvrWriter.h"
#include "kit/ScopedEnv.h"
#include "kit/TempDir.h"
#include "System/SystemModuleFile.h"
#include "Util/MemoryCeiling.h"
#include "sdk/Framework/xo/ZipMaker.h"

using namespace testkit;

namespace {

Properties FileBag(const std::string &fileName) {
    Properties p;
    p.Set("filename", fileName);
    return p;
}

// The constructor does the loading. A texture comes back even when its file fails, so callers have
// to look at loaded before using info.
std::unique_ptr<Texture> MakeTexture(const std::string &fileName) {
    Properties p = FileBag(fileName);
    return std::unique_ptr<Texture>(new Texture(p));
}

// Row by row: red and green on row 0, blue and yellow on row 1. Four different corners show up a
// swapped row, column or channel.
const std::vector<uint32_t> kQuad = {Rgba(255, 0, 0), Rgba(0, 255, 0), Rgba(0, 0, 255), Rgba(255, 255, 0)};

class TextureTest : public GfxFixture {
protected:
    void SetUp() override {
        GfxFixture::SetUp();
        files.Add("rgba.pvr", PvrFile(kPvrTypeRgba8888, 2, 2, {PvrRgba8888Level(2, 2, kQuad)}));
        files.Add("rgb565.pvr", PvrFile(kPvrTypeRgb565, 2, 2, {PvrRgb565Level(2, 2, kQuad)}));
        // The same modulation on every row, so colour changes from column to column only and row 0
        // stands for them all.
        const int mod[16] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};
        // Four equal 4 x 4 blocks make the 8 x 8 image. With the same two colours in every block,
        // PVRTC's blending between neighbouring blocks changes nothing. Modulation 0 to 3 takes 0,
        // 3/8, 5/8 and 8/8 of blue over red: value 1 gives red 255 * 5/8 = 159 and blue 255 * 3/8
        // = 95.
        std::vector<PvrtcBlock> grid(4, PvrtcBlock{Pvrtc4Modulation(mod), PvrtcOpaqueA(31, 0, 0) | PvrtcOpaqueB(0, 0, 31)});
        files.Add("pvrtc.pvr", PvrFile(kPvrTypePvrtc4, 8, 8, {PvrtcLevel(grid, 2, 2)}));
        std::vector<Bytes> levels;
        // The sides are 4, 2 and 1, a full chain down to one texel. The 16 colours are enough for
        // the largest level; the smaller ones need 4 and 1.
        for (int l = 0; l < 3; ++l) levels.push_back(PvrRgba8888Level(4 >> l, 4 >> l, std::vector<uint32_t>(16, Rgba(9, 9, 9))));
        files.Add("mips.pvr", PvrFile(kPvrTypeRgba8888, 4, 4, levels));
        // Longer than the 52-byte header built for sizeless.pvr further down, so it is the content
        // that has to be refused and not a short file.
        files.Add("broken.pvr", Bytes(60, 0x33));
    }
    // Keeps a read count per name, which is how the tests tell a shared texture from a second
    // load.
    MemoryFiles files;
};

// Binds through GL directly and not through gGfx, and leaves no texture bound afterwards.
GLint TexParameter(GLuint name, GLenum what) {
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexParameteriv(GL_TEXTURE_2D, what, &value);
    glBindTexture(GL_TEXTURE_2D, 0);
    return value;
}

}  // namespace

TEST_F(TextureTest, SameFileLoadedTwiceIsOneTextureAndOneRead) {
    std::unique_ptr<Texture> a = MakeTexture("rgba.pvr");
    std::unique_ptr<Texture> b = MakeTexture("rgba.pvr");
    ASSERT_TRUE(a->loaded);
    ASSERT_TRUE(b->loaded);
    EXPECT_EQ(a->info.glName, b->info.glName);
    EXPECT_EQ(a->info.width, 2);
    EXPECT_EQ(b->info.height, 2);
    EXPECT_EQ(a->fileName, "rgba.pvr");
    EXPECT_EQ(a->name, "rgba.pvr");
    // The second texture found the first by its file name and did not open the file.
    EXPECT_EQ(files.Reads("rgba.pvr"), 1);
    EXPECT_EQ(Gfx().TextureHolders("rgba.pvr"), 2);

    // Destroying one leaves the other's GL texture alive and drawable.
    const GLuint name = b->info.glName;
    a.reset();
    EXPECT_TRUE(glIsTexture(name));
    EXPECT_EQ(Gfx().TextureHolders("rgba.pvr"), 1);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    OrthoPixels(320, 480);
    DrawTexturedQuad(b->info.glName, 0, 0, 100, 100);
    // Two texels over 100 pixels are 50 pixels each, so (25, 25) is the middle of the first.
    EXPECT_TRUE(NearColour(FramePixel(25, 25), kQuad[0]));

    // The last holder takes it; a new load reads the file again.
    b.reset();
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_EQ(Gfx().TextureHolders("rgba.pvr"), 0);
    std::unique_ptr<Texture> c = MakeTexture("rgba.pvr");
    EXPECT_TRUE(c->loaded);
    // The count runs over the whole test: one read for the shared pair, one after the last holder
    // had gone.
    EXPECT_EQ(files.Reads("rgba.pvr"), 2);
}

TEST_F(TextureTest, MissingOrMalformedFilesAreNotLoaded) {
    DebugCapture capture;
    // A missing file is said missing; one that is there and fails says what
    // failed, never that it is missing.
    const struct {
        const char *file;
        const char *said;
    } cases[] = {
        {"nothere.pvr", "\n??? MISSING TEXTURE FILE 'nothere.pvr'\n"},
        {"", "\n??? MISSING TEXTURE FILE ''\n"},
        {"broken.pvr", "ERROR: PVR: broken.pvr: not a version 2 PVR file\n"},
        {"sizeless.pvr", "ERROR: PVR: sizeless.pvr: bad size 0 x 0\n"},
    };
    {
        // All zero but for the header size in its first field and the "PVR!" mark at byte 44. It
        // passes as a version 2 header and then fails on its width and height of 0.
        Bytes sizeless(52, 0);
        sizeless[0] = 52;
        memcpy(&sizeless[44], "PVR!", 4);
        files.Add("sizeless.pvr", sizeless);
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        // Output piles up over the cases, so each case looks only at what was added after this
        // point.
        const size_t before = capture.All().size();
        std::unique_ptr<Texture> t = MakeTexture(c.file);
        EXPECT_FALSE(t->loaded);
        EXPECT_EQ(t->info.glName, 0u);
        EXPECT_EQ(t->info.width, 0);
        EXPECT_EQ(t->info.height, 0);
        const std::string said = capture.All().substr(before);
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        // The empty name and nothere.pvr are the two cases that do report a missing file; the
        // others must name their own fault instead.
        if (*c.file && std::string(c.file) != "nothere.pvr") {
            EXPECT_EQ(said.find("MISSING TEXTURE FILE"), std::string::npos) << said;
        }
        // A failed load leaves no holder behind, so a later attempt starts from nothing.
        EXPECT_EQ(Gfx().TextureHolders(c.file), 0);
    }
    // Destroying an unloaded texture leaves a loaded namesake alone.
    std::unique_ptr<Texture> good = MakeTexture("rgba.pvr");
    {
        Properties p;
        p.Set("filename", 3.0f);  // wrong type: a cast warning, empty name
        // Destroyed at the end of this block with no GL texture of its own; the checks below show
        // that rgba.pvr is still held once.
        Texture wrong(p);
        EXPECT_FALSE(wrong.loaded);
        EXPECT_TRUE(wrong.fileName.empty());
    }
    EXPECT_FALSE(capture.Errors().empty());
    EXPECT_EQ(Gfx().TextureHolders("rgba.pvr"), 1);
    EXPECT_TRUE(glIsTexture(good->info.glName));
}

TEST_F(TextureTest, MipMappedFilesGetMipMappedMinification) {
    std::unique_ptr<Texture> mips = MakeTexture("mips.pvr");
    std::unique_ptr<Texture> plain = MakeTexture("rgba.pvr");
    ASSERT_TRUE(mips->loaded);
    ASSERT_TRUE(plain->loaded);
    // A mipmap filter needs a full chain of levels: in GL a single-level texture with such a
    // filter is incomplete and does not texture at all. The filter therefore has to follow the
    // file's level count.
    EXPECT_EQ(TexParameter(mips->info.glName, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);
    EXPECT_EQ(TexParameter(plain->info.glName, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(TexParameter(mips->info.glName, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(TexParameter(plain->info.glName, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    // The smallest level is there: a one-pixel draw samples it, not black.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    OrthoPixels(320, 480);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, mips->info.glName);
    // The whole 4 x 4 texture lands on one pixel. That is 4 texels per pixel, log2(4) = 2, so GL
    // picks level 2, the 1 x 1 image.
    const GLfloat verts[] = {10, 10, 11, 10, 10, 11, 11, 11}, uvs[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, verts);
    glTexCoordPointer(2, GL_FLOAT, 0, uvs);
    glColor4f(1, 1, 1, 1);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    EXPECT_TRUE(NearColour(FramePixel(10, 10), Rgba(9, 9, 9)));
}

TEST_F(TextureTest, LoadingAndUnloadingResetTheUnitsBindingRecord) {
    glActiveTexture(GL_TEXTURE0);
    std::unique_ptr<Texture> a = MakeTexture("rgba.pvr");
    // Goes through gGfx, so its record now says that a is bound on unit 0.
    gGfx->BindTexture2D(0, a->info.glName);
    // Loading binds texture 0 on the active unit; the record must follow.
    std::unique_ptr<Texture> b = MakeTexture("rgb565.pvr");
    EXPECT_EQ(Gfx().BoundTexture(0), 0u);
    // Same name as before the load. A stale record would take it for bound already and skip the GL
    // call.
    gGfx->BindTexture2D(0, a->info.glName);
    GLint bound = 0;
    // Asks GL itself, since the record is the very thing in doubt.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), a->info.glName) << "the bind was not skipped";

    // Unloading deletes the name, unbinding it; a new texture may get the same name.
    const GLuint old = a->info.glName;
    a.reset();
    EXPECT_EQ(Gfx().BoundTexture(0), 0u);
    std::unique_ptr<Texture> c = MakeTexture("pvrtc.pvr");
    ASSERT_TRUE(c->loaded);
    gGfx->BindTexture2D(0, c->info.glName);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // The old name is there for the failure message: if GL reused it, a stale record would have
    // hidden the missing bind.
    EXPECT_EQ(GLuint(bound), c->info.glName) << "old name " << old;
    glBindTexture(GL_TEXTURE_2D, 0);
}

TEST_F(TextureTest, TexturedQuadsShowTheFilesTexels) {
    struct Case {
        const char *file;
        // Texels along one edge of the image, from which the sampling positions are worked out.
        int side;
        std::vector<std::pair<int, uint32_t>> texels;  // texel x on row 0, expected colour
    } cases[] = {
        {"rgba.pvr", 2, {{0, kQuad[0]}, {1, kQuad[1]}}},
        {"rgb565.pvr", 2, {{0, kQuad[0]}, {1, kQuad[1]}}},
        {"pvrtc.pvr", 8, {{0, Rgba(255, 0, 0)}, {1, Rgba(159, 0, 95)}, {2, Rgba(95, 0, 159)}, {3, Rgba(0, 0, 255)}}},
    };
    for (const Case &c : cases) {
        std::unique_ptr<Texture> t = MakeTexture(c.file);
        ASSERT_TRUE(t->loaded) << c.file;
        Properties empty;
        Material m(empty);
        // release() gives up the unique_ptr, so the shared_ptr held by the material becomes the
        // owner and t is empty from here on.
        m.AddTexture(0, boost::shared_ptr<Texture>(t.release()));
        ASSERT_TRUE(m.TextureIsValid(0));
        gGfx->FrameBegin();
        OrthoPixels(320, 480);
        // Pixels per texel on a 160-pixel quad: 80 for the 2 x 2 images, 20 for the 8 x 8 one.
        const float scale = 160.0f / c.side;
        DrawWithMaterial(m, 0, 0, 160, 160, true, false);
        for (const auto &texel : c.texels) {
            // The half steps to the texel's centre. Texel 1 of the 8-wide image gives x = 1.5 * 20
            // = 30 and y = 0.5 * 20 = 10.
            const int x = int((texel.first + 0.5f) * scale), y = int(0.5f * scale);
            EXPECT_TRUE(NearColour(FramePixel(x, y), texel.second)) << c.file << " texel " << texel.first;
        }
        // Row 1 of the uncompressed images.
        if (c.side == 2) {
            // Texel 0 of row 1 at 80 pixels per texel: x = 0.5 * 80 = 40, y = 1.5 * 80 = 120.
            EXPECT_TRUE(NearColour(FramePixel(40, 120), kQuad[2])) << c.file;
        }
    }
}

TEST_F(TextureTest, LoadTextureWritesOnlyThePointersGiven) {
    unsigned int name = 0;
    // Width, height and mip count are optional; a null pointer means that the value is not wanted.
    ASSERT_TRUE(LoadTexture("mips.pvr", &name, nullptr, nullptr, nullptr));
    EXPECT_NE(name, 0u);
    int w = -1, h = -1, mips = -1;
    unsigned int other = 5;
    ASSERT_TRUE(LoadTexture("mips.pvr", &other, &w, &h, &mips));
    EXPECT_NE(other, name) << "the loader itself does not cache";
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 4);
    // Counts the levels below the base image: 4, 2 and 1 are three levels, so 2.
    EXPECT_EQ(mips, 2);
    // Values that no successful load would give, so that a write on the failing path shows up.
    w = h = mips = -1;
    other = 5;
    EXPECT_FALSE(LoadTexture("nothere.pvr", &other, &w, &h, &mips));
    EXPECT_EQ(other, 5u);
    EXPECT_EQ(w, -1);
    EXPECT_EQ(mips, -1);
    glDeleteTextures(1, &name);
}

// The real file module over a folder: the texture is read from a loose file.
TEST_F(GfxFixture, TextureLoadsThroughTheFileModule) {
    TempDir data, docs;
    testkit::ScopedEnv env;
    // Set before the file module is created, so that its documents folder lies in a temporary
    // directory.
    env.Set("TOLVANE_DOCUMENTS", (docs.Path() + "/tolvane").c_str());
    // Create() replaces gFile, so the previous module is kept here to be put back at the end.
    boost::shared_ptr<SystemModuleFile> saved = gFile;
    ASSERT_TRUE(SystemModuleFile::Create());
    gFile->SetBasePath(data.Path() + "/");
    const Bytes file = PvrFile(kPvrTypeRgb565, 2, 2, {PvrRgb565Level(2, 2, kQuad)});
    data.Write("textures/quad.pvr", std::string(file.begin(), file.end()));
    {
        // Both textures live in an inner block and are gone before gFile is switched back.
        std::unique_ptr<Texture> t = MakeTexture("textures/quad.pvr");
        EXPECT_TRUE(t->loaded);
        EXPECT_EQ(t->info.width, 2);
        OrthoPixels(320, 480);
        DrawTexturedQuad(t->info.glName, 0, 0, 100, 100);
        // The middle of the second texel on row 0: 1.5 * 50 = 75 across, 0.5 * 50 = 25 down.
        EXPECT_TRUE(NearColour(FramePixel(75, 25), kQuad[1]));
        std::unique_ptr<Texture> missing = MakeTexture("textures/none.pvr");
        EXPECT_FALSE(missing->loaded);
    }
    gFile = saved;
}

// One file under many spellings of its name ("./", doubled separators, an
// archive entry in any letter case) is one texture: the driver keeps one
// copy of it, counted against the game's memory ceiling as uploaded, and
// given back when the last spelling goes.
TEST_F(GfxFixture, OneFileUnderManySpellingsIsOneTextureCountedOnce) {
    TempDir data, docs;
    testkit::ScopedEnv env;
    env.Set("TOLVANE_DOCUMENTS", (docs.Path() + "/tolvane").c_str());
    boost::shared_ptr<SystemModuleFile> saved = gFile;
    ASSERT_TRUE(SystemModuleFile::Create());
    // 64 x 64 texels, uploaded as 16 KB of RGBA.
    const Bytes file = PvrFile(kPvrTypeRgba8888, 64, 64, {PvrRgba8888Level(64, 64, std::vector<uint32_t>(64 * 64, Rgba(9, 9, 9)))});
    const std::string bytes(file.begin(), file.end());
    data.Write("loose.pvr", bytes);
    ASSERT_TRUE(zipmaker::Write(data.File("pack.pkz"), {{"packed.pvr", bytes}}));
    gFile->SetBasePath(data.Path() + "/");
    // 64 * 64 texels at 4 bytes each, 16384 bytes.
    const size_t uploaded = 64 * 64 * 4;
    // The total already contains whatever the process has taken so far, so the checks below work
    // with differences.
    const size_t takenBefore = MemoryCeiling::Taken();
    {
        const struct {
            const char *file;
            std::vector<const char *> spellings;
        } files[] = {
            {"loose.pvr", {"./loose.pvr", ".//loose.pvr", "././/loose.pvr"}},
            {"packed.pvr", {"PACKED.PVR", "Packed.pvr", "packed.PVR"}},
        };
        std::vector<std::unique_ptr<Texture>> held;
        for (const auto &f : files) {
            held.push_back(MakeTexture(f.file));
            ASSERT_TRUE(held.back()->loaded) << f.file;
            // The GL name from the first spelling; each later spelling has to come back with the
            // same one.
            const unsigned int name = held.back()->info.glName;
            for (const char *spelling : f.spellings) {
                held.push_back(MakeTexture(spelling));
                EXPECT_TRUE(held.back()->loaded) << spelling;
                EXPECT_EQ(held.back()->info.glName, name) << spelling;
            }
        }
        // Eight Texture objects are alive, four for each file, but they share two GL textures.
        EXPECT_EQ(Gfx().TexturesHeld(), 2u);
        EXPECT_EQ(Gfx().TextureBytesHeld(), 2 * uploaded);
        // At least, not exactly: other memory taken in the meantime may be counted too.
        EXPECT_GE(MemoryCeiling::Taken(), takenBefore + 2 * uploaded);
        // All but the last spelling of a file let go: its texture stays.
        const unsigned int packed = held.back()->info.glName;
        // Entries 0 to 3 are loose.pvr and 4 to 7 are packed.pvr. Dropping the last and then the
        // first four leaves three spellings of packed.pvr, so one texture remains held.
        held.resize(held.size() - 1);
        held.erase(held.begin(), held.begin() + 4);
        EXPECT_EQ(Gfx().TexturesHeld(), 1u);
        EXPECT_TRUE(glIsTexture(packed));
        held.clear();
        EXPECT_FALSE(glIsTexture(packed));
        EXPECT_EQ(Gfx().TexturesHeld(), 0u);
    }
    // Signed, because the total may also have fallen and an unsigned difference would wrap round.
    const long long drift = (long long)MemoryCeiling::Taken() - (long long)takenBefore;
    // Other allocations may shift the total a little, but a single texture still counted would
    // already reach this limit.
    EXPECT_LT(drift < 0 ? -drift : drift, (long long)uploaded);
    gFile = saved;
}
