/*
 * Tests DrawMesh and DrawMeshDepth by drawing small meshes and reading pixels and GL state back. A
 * Mesh holds the vertices and the material, a MeshIndices picks the triangles, and either can live
 * in client memory or, after CreateHardwareBufferObject, in a GL buffer; the tests go through
 * these combinations and expect the same picture from them. The later half adds the depth buffer,
 * where a depth-only pass before the colour pass must not change the result. Buffer bindings and
 * enable flags are shared GL state, so the tests also check that uploads and draws leave them as
 * they should be.
 */
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <boost/shared_ptr.hpp>

#include "Engine/Material.h"
#include "Engine/MaterialBlank.h"
#include "Engine/Mesh.h"
#include "Engine/Properties.h"
#include "kit/GlDraw.h"
#include "kit/GlKit.h"

using testkit::NearColour;
using testkit::Rgba;

namespace {

// A blank material that shows its own colour over the vertex colours and
// counts its draws.
class TintMaterial : public MaterialBlank {
public:
    explicit TintMaterial(Properties &props) : MaterialBlank(props) {}
    // Counts before handing on to the base, so a test can tell a draw that was skipped from one
    // that merely left no visible pixels.
    void Begin() override {
        ++begins;
        MaterialBlank::Begin();
    }
    // With the colour array off, GL uses the current colour for all vertices. This works only if
    // DrawMesh calls it after enabling the colour stream and before issuing the draw; otherwise
    // the white of the vertices would show.
    void SetCombinerOperations() override { glDisableClientState(GL_COLOR_ARRAY); }
    int begins = 0;
};

// Returns the derived type so that a test can still read begins after giving the material to a
// mesh.
boost::shared_ptr<TintMaterial> Tint(float r, float g, float b) {
    Properties props;
    props.Set("r", r);
    props.Set("g", g);
    props.Set("b", b);
    return boost::shared_ptr<TintMaterial>(new TintMaterial(props));
}

boost::shared_ptr<Material> Blank() {
    Properties props;
    return boost::shared_ptr<Material>(new MaterialBlank(props));
}

// Two squares of 80 pixels: vertices 0-3 on the left, 4-7 on the right,
// in white.
void AddSquares(Mesh<VertexPosClrTex> &mesh) {
    const float xs[2] = {20, 200};
    for (float x : xs) {
        mesh.vertices.push_back(VertexPosClrTex(x, 20, 0, 0xFFFFFFFFu, 0, 0));
        mesh.vertices.push_back(VertexPosClrTex(x + 80, 20, 0, 0xFFFFFFFFu, 1, 0));
        mesh.vertices.push_back(VertexPosClrTex(x, 100, 0, 0xFFFFFFFFu, 0, 1));
        mesh.vertices.push_back(VertexPosClrTex(x + 80, 100, 0, 0xFFFFFFFFu, 1, 1));
    }
}

// Starting from -1 keeps a query that GL refuses from passing as "nothing bound", which is 0.
int Bound(GLenum which) {
    GLint name = -1;
    glGetIntegerv(which, &name);
    return name;
}

class MeshDraw : public testkit::GlFixture {
protected:
    void SetUp() override {
        testkit::GlFixture::SetUp();
        testkit::OrthoPixels(mWidth, mHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // With culling and depth testing off, neither winding nor depth can hide a square, so a
        // black pixel means that nothing was drawn there.
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
    }
};

}  // namespace

TEST_F(MeshDraw, WorldMeshDrawsEachIndexSetThroughItsMaterial) {
    // The first pass draws from client memory, the second from buffers, with the same expectations
    // for both.
    for (bool buffered : {false, true}) {
        glClear(GL_COLOR_BUFFER_BIT);
        Mesh<VertexPosClrTex> mesh;
        AddSquares(mesh);
        std::vector<MeshIndices> sets(2);
        sets[0].indices = {0, 1, 2, 2, 1, 3};
        sets[1].indices = {4, 5, 6, 6, 5, 7};
        if (buffered) {
            ASSERT_TRUE(sets[0].CreateHardwareBufferObject());
            ASSERT_TRUE(sets[1].CreateHardwareBufferObject());
            ASSERT_TRUE(mesh.CreateHardwareBufferObject());
            // An upload empties the vector, so the size lives on only in the count: two squares of
            // four vertices make 8, and two triangles make 6 indices.
            EXPECT_TRUE(mesh.vertices.empty());
            EXPECT_EQ(mesh.vertexCount, 8u);
            EXPECT_TRUE(sets[0].indices.empty());
            EXPECT_EQ(sets[0].indexCount, 6u);
            EXPECT_NE(sets[0].indexBuffer, 0u);
        }
        boost::shared_ptr<TintMaterial> red = Tint(1, 0, 0), green = Tint(0, 1, 0);
        // The material belongs to the mesh, not to the index set, so it is swapped between the two
        // draws of the same vertices.
        mesh.material = red;
        DrawMesh(mesh, sets[0]);
        mesh.material = green;
        DrawMesh(mesh, sets[1]);
        EXPECT_EQ(red->begins, 1);
        EXPECT_EQ(green->begins, 1);
        EXPECT_TRUE(NearColour(PixelAt(60, 60), Rgba(255, 0, 0))) << buffered << std::hex << PixelAt(60, 60);
        EXPECT_TRUE(NearColour(PixelAt(240, 60), Rgba(0, 255, 0))) << buffered;
        // The left square ends at x = 100 and the right one starts at 200, so 150 lies in the gap.
        // The next check, at y = 150, lies past both squares, which end at 100.
        EXPECT_TRUE(NearColour(PixelAt(150, 60), Rgba(0, 0, 0))) << buffered;
        EXPECT_TRUE(NearColour(PixelAt(60, 150), Rgba(0, 0, 0))) << buffered;
        EXPECT_EQ(Bound(GL_ARRAY_BUFFER_BINDING), 0);
        EXPECT_EQ(Bound(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

// The counterpart to the tinted draws: the plain blank material leaves the colour array on, so the
// green of the vertices shows and not the material's own colour.
TEST_F(MeshDraw, VertexColoursShowThroughTheBlankMaterial) {
    Mesh<VertexPosClrTex> mesh;
    mesh.material = Blank();
    mesh.vertices = {VertexPosClrTex(20, 20, 0, 0xFF00FF00u, 0, 0), VertexPosClrTex(120, 20, 0, 0xFF00FF00u, 0, 0),
                     VertexPosClrTex(20, 120, 0, 0xFF00FF00u, 0, 0)};
    MeshIndices set(std::vector<unsigned short>{0, 1, 2});
    DrawMesh(mesh, set);
    EXPECT_TRUE(NearColour(PixelAt(40, 40), Rgba(0, 255, 0)));
}

TEST_F(MeshDraw, UploadsLeaveNoBufferBoundForLaterClientDraws) {
    // The world goes into buffers first, as the level loader does...
    Mesh<VertexPosClrTex> world;
    AddSquares(world);
    // The world set picks the right square and the local set below the left one. If the world's
    // index buffer stayed bound, GL would take the local index pointer for an offset into that
    // buffer.
    MeshIndices worldSet(std::vector<unsigned short>{4, 5, 6, 6, 5, 7});
    ASSERT_TRUE(worldSet.CreateHardwareBufferObject());
    EXPECT_EQ(Bound(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
    ASSERT_TRUE(world.CreateHardwareBufferObject());
    EXPECT_EQ(Bound(GL_ARRAY_BUFFER_BINDING), 0);

    // ...then a mesh in client memory must still draw from its own memory.
    Mesh<VertexPosClrTex> local;
    AddSquares(local);
    local.material = Tint(0, 0, 1);
    MeshIndices localSet(std::vector<unsigned short>{0, 1, 2, 2, 1, 3});
    DrawMesh(local, localSet);
    EXPECT_TRUE(NearColour(PixelAt(60, 60), Rgba(0, 0, 255)));
    // The local mesh has a right square too, but its set does not index it, so this pixel must
    // stay black.
    EXPECT_TRUE(NearColour(PixelAt(240, 60), Rgba(0, 0, 0)));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Each mesh lacks one thing a draw needs. The material is shared by the later meshes, so one
// counter covers them; the mesh without a material is covered by the pixel check alone.
TEST_F(MeshDraw, NothingToDrawMakesNoCall) {
    boost::shared_ptr<TintMaterial> red = Tint(1, 0, 0);
    Mesh<VertexPosClrTex> noMaterial;
    AddSquares(noMaterial);
    MeshIndices set(std::vector<unsigned short>{0, 1, 2});
    DrawMesh(noMaterial, set);

    Mesh<VertexPosClrTex> noVertices;
    noVertices.material = red;
    DrawMesh(noVertices, set);

    Mesh<VertexPosClrTex> noIndices;
    AddSquares(noIndices);
    noIndices.material = red;
    MeshIndices empty;
    DrawMesh(noIndices, empty);

    // A set whose upload failed keeps its name with a count of 0.
    MeshIndices failed;
    // The vector still holds three indices, but the nonzero buffer name says that the set lives in
    // a buffer, so the count of 0 must decide and not the vector's size.
    failed.indices = {0, 1, 2};
    glGenBuffers(1, &failed.indexBuffer);
    DrawMesh(noIndices, failed);

    EXPECT_EQ(red->begins, 0);
    EXPECT_TRUE(NearColour(PixelAt(60, 60), Rgba(0, 0, 0)));
}

// GL takes the vertex buffer binding when a stream pointer is set, but the index buffer binding
// when glDrawElements runs. Each side therefore needs its own choice between an offset and a real
// pointer.
TEST_F(MeshDraw, MixedStorageReadsEachFromWhereItLives) {
    // Vertices in a buffer with indices in client memory, and the reverse.
    for (int which = 0; which < 2; ++which) {
        glClear(GL_COLOR_BUFFER_BIT);
        Mesh<VertexPosClrTex> mesh;
        AddSquares(mesh);
        mesh.material = Tint(1, 1, 0);
        MeshIndices set(std::vector<unsigned short>{0, 1, 2, 2, 1, 3});
        if (which == 0)
            ASSERT_TRUE(mesh.CreateHardwareBufferObject());
        else
            ASSERT_TRUE(set.CreateHardwareBufferObject());
        DrawMesh(mesh, set);
        EXPECT_TRUE(NearColour(PixelAt(60, 60), Rgba(255, 255, 0))) << which;
        EXPECT_EQ(Bound(GL_ARRAY_BUFFER_BINDING), 0);
        EXPECT_EQ(Bound(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
    }
}

namespace {

// Overlapping squares drawn far to near, two of them at one depth: the
// order decides which shows where depths are equal. Depth grows away from
// the eye.
struct Square {
    // x and y are the corner nearest the origin of a square with sides of 120 pixels; z is the
    // depth, larger being farther.
    float x, y, z;
    uint32_t abgr;
};
const Square kOverlapping[] = {
    {40, 40, 0.5f, 0xFF0000FFu},   // far, red
    {80, 60, -0.2f, 0xFF00FF00u},  // nearer, green
    {100, 80, -0.2f, 0xFFFF0000u}, // the same depth, blue: wins the overlap
    {60, 20, 0.9f, 0xFFFFFFFFu},   // behind all, white
    {150, 40, -0.6f, 0xFF00FFFFu}, // nearest, yellow
};

void AddOverlapping(Mesh<VertexPosClrTex> &mesh, MeshIndices &set) {
    for (const Square &s : kOverlapping) {
        // Indices count from the start of the whole mesh, so each square adds the number of
        // vertices already there: the second has first = 4 and gets 4, 5, 6, 6, 5, 7. The squares
        // thus keep their array order within a single draw call.
        const unsigned short first = (unsigned short)mesh.vertices.size();
        // The sign flips because z in the table grows away from the eye while the vertex z grows
        // towards it: the red square at 0.5 is stored as -0.5.
        mesh.vertices.push_back(VertexPosClrTex(s.x, s.y, -s.z, s.abgr, 0, 0));
        mesh.vertices.push_back(VertexPosClrTex(s.x + 120, s.y, -s.z, s.abgr, 1, 0));
        mesh.vertices.push_back(VertexPosClrTex(s.x, s.y + 120, -s.z, s.abgr, 0, 1));
        mesh.vertices.push_back(VertexPosClrTex(s.x + 120, s.y + 120, -s.z, s.abgr, 1, 1));
        const unsigned short quad[] = {0, 1, 2, 2, 1, 3};
        for (unsigned short i : quad) set.indices.push_back((unsigned short)(first + i));
    }
}

class MeshDepthDraw : public MeshDraw {
protected:
    void SetUp() override {
        MeshDraw::SetUp();
        glEnable(GL_DEPTH_TEST);
        // GL_LEQUAL lets a fragment through at the depth already stored. Blue needs that to cover
        // green at -0.2, and the colour pass needs it to show at all over depths laid down by
        // DrawMeshDepth.
        glDepthFunc(GL_LEQUAL);
        // glClear obeys the depth mask, so writing must be on for the clear in Draw to reach the
        // depth buffer.
        glDepthMask(GL_TRUE);
    }
    // Draws the overlapping squares into a freshly cleared frame and returns all its pixels. The
    // frame is left in place, so the caller can still probe it with PixelAt.
    std::vector<uint8_t> Draw(bool depthFirst, bool buffered) {
        glClearDepthf(1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Mesh<VertexPosClrTex> mesh;
        MeshIndices set;
        AddOverlapping(mesh, set);
        if (buffered) {
            // EXPECT is used because the ASSERT macros return without a value and so do not
            // compile in a function that returns one.
            EXPECT_TRUE(mesh.CreateHardwareBufferObject());
            EXPECT_TRUE(set.CreateHardwareBufferObject());
        }
        mesh.material = Blank();
        if (depthFirst) DrawMeshDepth(mesh, set);
        DrawMesh(mesh, set);
        return ReadPixels();
    }
};

}  // namespace

TEST_F(MeshDepthDraw, DepthFirstDrawsTheSamePictureAsOnePass) {
    for (bool buffered : {false, true}) {
        const std::vector<uint8_t> once = Draw(false, buffered);
        const std::vector<uint8_t> twice = Draw(true, buffered);
        // The frames are compared byte for byte, without the tolerance of NearColour. The probes
        // that follow read the frame of the depth-first draw, as it was made last.
        EXPECT_TRUE(once == twice) << buffered;
        // The fixture shows what it should: the later of two equal depths,
        // the nearest over all, the far one where nothing covers it.
        EXPECT_TRUE(NearColour(PixelAt(110, 90), Rgba(0, 0, 255))) << buffered;
        EXPECT_TRUE(NearColour(PixelAt(160, 100), Rgba(255, 255, 0))) << buffered;
        EXPECT_TRUE(NearColour(PixelAt(45, 45), Rgba(255, 0, 0))) << buffered;
        EXPECT_TRUE(NearColour(PixelAt(70, 25), Rgba(255, 255, 255))) << buffered;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(MeshDepthDraw, DepthAloneWritesNoColourAndLeavesStateAsFound) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Mesh<VertexPosClrTex> mesh;
    MeshIndices set;
    AddOverlapping(mesh, set);
    mesh.material = Blank();
    // These states are set away from their defaults, so that a depth pass that resets them to the
    // defaults instead of putting them back is caught.
    glEnable(GL_FOG);
    glActiveTexture(GL_TEXTURE1);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_CULL_FACE);
    DrawMeshDepth(mesh, set);
    EXPECT_TRUE(NearColour(PixelAt(110, 90), Rgba(0, 0, 0)));
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(Bound(GL_ACTIVE_TEXTURE), GL_TEXTURE1);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    // The mask starts as all false, so a query that writes nothing cannot pass for a restored
    // colour mask.
    GLboolean mask[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
    // Fog, culling and the texture unit are put back before the next draw, whose pixels they could
    // otherwise change.
    glDisable(GL_FOG);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE1);
    glDisable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);

    // The depth is there: a farther square drawn now does not show.
    Mesh<VertexPosClrTex> behind;
    MeshIndices behindSet(std::vector<unsigned short>{0, 1, 2, 2, 1, 3});
    // These vertices have depth 0, behind the -0.2 that green and blue left at (110, 90), so that
    // pixel stays black. At (390, 280) no earlier square reaches, the depth is still the cleared
    // one, and white shows.
    behind.vertices = {VertexPosClrTex(100, 80, 0.0f, 0xFFFFFFFFu, 0, 0),
                       VertexPosClrTex(400, 80, 0.0f, 0xFFFFFFFFu, 0, 0),
                       VertexPosClrTex(100, 290, 0.0f, 0xFFFFFFFFu, 0, 0),
                       VertexPosClrTex(400, 290, 0.0f, 0xFFFFFFFFu, 0, 0)};
    behind.material = Blank();
    DrawMesh(behind, behindSet);
    EXPECT_TRUE(NearColour(PixelAt(110, 90), Rgba(0, 0, 0)));
    EXPECT_TRUE(NearColour(PixelAt(390, 280), Rgba(255, 255, 255)));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(MeshDepthDraw, BlendedMaterialWritesNoDepth) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Mesh<VertexPosClrTex> mesh;
    MeshIndices set;
    AddOverlapping(mesh, set);
    boost::shared_ptr<Material> glass = Blank();
    // Set after construction, on the material alone: it is the flag that must make DrawMeshDepth
    // leave the mesh out.
    glass->blended = true;
    mesh.material = glass;
    DrawMeshDepth(mesh, set);
    // Nothing in the depth buffer: a square at the back still shows.
    Mesh<VertexPosClrTex> back;
    MeshIndices backSet(std::vector<unsigned short>{0, 1, 2, 2, 1, 3});
    // A vertex z of -0.95 means depth 0.95, farther than the farthest overlapping square at 0.9.
    // Had any of the squares covering (110, 90) written its depth, this one would fail the test
    // there and the pixel would stay black.
    back.vertices = {VertexPosClrTex(100, 80, -0.95f, 0xFFFFFFFFu, 0, 0),
                     VertexPosClrTex(220, 80, -0.95f, 0xFFFFFFFFu, 0, 0),
                     VertexPosClrTex(100, 200, -0.95f, 0xFFFFFFFFu, 0, 0),
                     VertexPosClrTex(220, 200, -0.95f, 0xFFFFFFFFu, 0, 0)};
    back.material = Blank();
    DrawMesh(back, backSet);
    EXPECT_TRUE(NearColour(PixelAt(110, 90), Rgba(255, 255, 255)));
}
