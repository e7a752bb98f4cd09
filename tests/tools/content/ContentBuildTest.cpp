/*
 * Builds small text sources with the content builder and checks the files that come out, mostly by
 * reading them back with the engine's own loaders or by walking their bytes. The ContentBuild
 * fixture writes a source into one temporary directory, builds into another and keeps the input
 * files that the build reported. Maps go through ReadMap, which splits the bytes into rail,
 * vertices and index sets, while textures go through PvrParse and figures through ModelMdl. The
 * rail test needs no files and checks the computed keys directly.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

#include "Builder.h"
#include "FontMaker.h"
#include "Engine/CameraAnim.h"
#include "Engine/MeshIndices.h"
#include "Engine/ModelMdl.h"
#include "Engine/Properties.h"
#include "Math/Matrix.h"
#include "Math/Util.h"
#include "Rail.h"
#include "Target/desktop/PvrTexture.h"
#include "kit/DebugCapture.h"
#include "kit/MemoryFiles.h"
#include "kit/TempDir.h"
#include "tools/content/ContentKit.h"

namespace {

// Goes through a string because that is what ReadWholeFile returns; the bytes are copied
// unchanged, zeros included.
std::vector<uint8_t> Bytes(const std::string &path) {
    const std::string s = testkit::ReadWholeFile(path);
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Reads little-endian whatever the host's byte order. The casts come before the shifts because
// p[3] << 24 on a plain int could overflow into the sign bit.
uint32_t U32(const unsigned char *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Red sits in the top byte, so Rgba(255, 0, 0, 255) is 0xFF0000FF.
constexpr uint32_t Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return uint32_t(r) << 24 | uint32_t(g) << 16 | uint32_t(b) << 8 | a;
}

class ContentBuild : public ::testing::Test {
protected:
    // Writes the source, builds it and returns the path of its main output. A build error is
    // thrown out of here and fails the test. Reusing a name, as the texture and level tests do,
    // replaces both the source and its output.
    std::string Build(const std::string &name, const std::string &text) {
        const std::string path = src.Write(name, text);
        // Replaced on each build, so a test must look at inputs before it builds again. The output
        // directory serves as both directory arguments.
        inputs = content::BuildSource(path, out.Path(), out.Path());
        return out.File(content::MainOutput(path));
    }
    testkit::TempDir src, out;
    std::vector<std::string> inputs;
    testkit::DebugCapture debug;
};

// The map's index sets, read as the level does.
struct MapSets {
    CameraAnim rail;
    uint32_t vertices = 0;
    std::vector<std::vector<unsigned short>> sets;
};

// Walks the map in file order: rail, vertex count, vertices, one index block, set count, then the
// sets. There are no offsets to jump by, so each part must report its exact size for the next one
// to be found, and p and left must move together.
MapSets ReadMap(const std::vector<uint8_t> &bytes) {
    MapSets m;
    const unsigned char *p = bytes.data();
    size_t left = bytes.size();
    const unsigned int used = m.rail.Load(p, left);
    EXPECT_GT(used, 0u);
    p += used;
    left -= used;
    m.vertices = U32(p);
    // A vertex takes 24 bytes: three position floats, four colour bytes at offset 12 and two
    // texture floats at offset 16.
    p += 4 + 24 * size_t(m.vertices);
    left -= 4 + 24 * size_t(m.vertices);
    // The index block ahead of the sets is stepped over without being kept; only the per-frame
    // sets matter to these tests.
    const unsigned int skip = MeshIndices::SkipLoad(p, left);
    p += skip;
    left -= skip;
    const uint32_t count = U32(p);
    p += 4;
    left -= 4;
    for (uint32_t s = 0; s < count; ++s) {
        MeshIndices set;
        const unsigned int n = set.Load(p, left, m.vertices);
        // A size of 0 means the set did not load, and p would then stay where it is.
        EXPECT_GT(n, 0u);
        m.sets.push_back(set.indices);
        p += n;
        left -= n;
    }
    // Bytes left over would mean that the reader and the writer disagree about the layout.
    EXPECT_EQ(left, 0u);
    return m;
}

}  // namespace

TEST_F(ContentBuild, TextureFormatsAndMipLevels) {
    // 4 x 2: red, green, blue, white over black, grey, transparent, half red.
    const std::vector<uint32_t> texels = {Rgba(255, 0, 0, 255), Rgba(0, 255, 0, 255), Rgba(0, 0, 255, 255),
                                          Rgba(255, 255, 255, 255), Rgba(0, 0, 0, 255), Rgba(128, 128, 128, 255),
                                          Rgba(0, 0, 0, 0),       Rgba(128, 0, 0, 128)};
    ASSERT_TRUE(contenttest::WritePng(src.File("t.png"), 4, 2, texels));
    struct Case {
        const char *format;
        uint32_t type;
        size_t bytesPerTexel;
    };
    const Case cases[] = {{"rgba8888", kPvrTypeRgba8888, 4}, {"rgb888", kPvrTypeRgb888, 3},
                          {"rgb565", kPvrTypeRgb565, 2},     {"rgba4444", kPvrTypeRgba4444, 2},
                          {"rgba5551", kPvrTypeRgba5551, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        const std::vector<uint8_t> file =
            Bytes(Build("t.tex", "image t.png\nformat " + std::string(c.format) + "\nmips on\n"));
        // The image is reported by its full path, although the source names it relative to itself.
        EXPECT_EQ(inputs, std::vector<std::string>{src.File("t.png")});
        PvrImage image;
        ASSERT_TRUE(PvrParse(file.data(), file.size(), image));
        EXPECT_EQ(image.pixelType, c.type);
        ASSERT_EQ(image.levels.size(), 3u);  // 4 x 2, 2 x 1, 1 x 1
        EXPECT_EQ(image.levels[1].width, 2);
        EXPECT_EQ(image.levels[1].height, 1);
        // The largest level comes first: 4 x 2 is 8 texels.
        EXPECT_EQ(image.levels[0].size, 8 * c.bytesPerTexel);
        // A header of 52 bytes, then 8 + 2 + 1 = 11 texels with no padding between levels. For
        // rgb565 that makes 52 + 22 = 74 bytes.
        EXPECT_EQ(file.size(), 52 + 11 * c.bytesPerTexel);
    }
    // Each level down is the rounded mean of the texels above it.
    const std::vector<uint8_t> file = Bytes(Build("t.tex", "image t.png\nmips on\n"));
    PvrImage image;
    ASSERT_TRUE(PvrParse(file.data(), file.size(), image));
    // No format line was given, so the texels are four bytes each, in the order red, green, blue,
    // alpha.
    const uint8_t *second = image.levels[1].data;
    // Red, green, black, grey: (383 / 4, 383 / 4, 128 / 4, 255) rounded.
    EXPECT_EQ(std::vector<uint8_t>(second, second + 4), (std::vector<uint8_t>{96, 96, 32, 255}));
    // The last level averages just two texels, as the 2 x 1 level has no second row. The alphas
    // 255 and 160 give (255 + 160 + 1) / 2 = 208, where the 1 rounds to nearest.
    const uint8_t *third = image.levels[2].data;
    // From the level above: alphas 255 and (255 + 255 + 0 + 128 + 2) / 4.
    EXPECT_EQ(third[3], (255 + 160 + 1) / 2);
    // Without mips: one level, rows top first as in the image.
    const std::vector<uint8_t> flat = Bytes(Build("t.tex", "image t.png\n"));
    ASSERT_TRUE(PvrParse(flat.data(), flat.size(), image));
    EXPECT_EQ(image.header.mipMapCount, 0u);
    // Byte 16 is where the second row starts, after four texels of four bytes. Its first texel is
    // the opaque black one; rows stored bottom first would show red here.
    EXPECT_EQ(std::vector<uint8_t>(image.levels[0].data + 16, image.levels[0].data + 20),
              (std::vector<uint8_t>{0, 0, 0, 255}));
}

TEST(ContentRail, SmoothThroughItsEndsAtEvenStepsLookingAhead) {
    // The points are unevenly spaced and turn sharply, so even steps cannot come from simply
    // giving each span the same number of keys.
    const std::vector<content::Vec3> points = {{0, 0, 0}, {10, 0, 10}, {0, 5, 20}, {0, 5, 40}};
    const std::vector<formats::PathKey> keys = content::SmoothRail(points, 100);
    ASSERT_EQ(keys.size(), 100u);
    EXPECT_EQ(keys.front().px, 0.0f);
    EXPECT_EQ(keys.front().pz, 0.0f);
    EXPECT_EQ(keys.back().py, 5.0f);
    EXPECT_EQ(keys.back().pz, 40.0f);
    // Distance from key i to key i + 1, so i must stay below the last index.
    auto step = [&](size_t i) {
        const float dx = keys[i + 1].px - keys[i].px, dy = keys[i + 1].py - keys[i].py, dz = keys[i + 1].pz - keys[i].pz;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    };
    // Evenness matters because the rail has one key per frame: a longer step would be seen as a
    // jump in speed. Steps may differ from the first by 2 percent.
    for (size_t i = 0; i + 1 < keys.size(); ++i) EXPECT_NEAR(step(i), step(0), step(0) * 0.02f) << i;
    // The curve passes the middle points.
    for (const content::Vec3 &p : {points[1], points[2]}) {
        float best = 1e9f;
        for (const formats::PathKey &k : keys)
            best = std::min(best, std::sqrt((k.px - p.x) * (k.px - p.x) + (k.py - p.y) * (k.py - p.y) + (k.pz - p.z) * (k.pz - p.z)));
        // The keys lie about one step apart, so a curve that passes through the point must have a
        // key nearer than that.
        EXPECT_LT(best, step(0));
    }
    // The engine's forward for each frame points at the next frame.
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        Matrix m;
        QuatToMatrix(Quat(keys[i].qx, keys[i].qy, keys[i].qz, keys[i].qw), m);
        Vector3 fwd, up;
        m.Forward(fwd);
        m.Up(up);
        // Dividing the move to the next key by its length gives the unit direction that the
        // forward vector is compared with. The last key has no next one and is left out.
        const float s = step(i);
        EXPECT_NEAR(fwd.x, (keys[i + 1].px - keys[i].px) / s, 1e-3f) << i;
        EXPECT_NEAR(fwd.y, (keys[i + 1].py - keys[i].py) / s, 1e-3f) << i;
        EXPECT_NEAR(fwd.z, (keys[i + 1].pz - keys[i].pz) / s, 1e-3f) << i;
        EXPECT_GT(up.y, 0.0f) << i;
        EXPECT_NEAR(m.m[1], 0.0f, 1e-5f) << "right stays level " << i;
    }
    // One frame, or one point: the first point, looking along +Z.
    for (const auto &one : {content::SmoothRail(points, 1), content::SmoothRail({points[1]}, 3)}) {
        ASSERT_FALSE(one.empty());
        // The one-frame rail starts at points[0], where x is 0; the other has points[1] as its
        // single point, where x is 10. A qw of 1 is the identity rotation, which leaves the view
        // along +Z.
        EXPECT_EQ(one[0].px, one.size() == 1 ? 0.0f : 10.0f);
        EXPECT_EQ(one[0].qw, 1.0f);
    }
}

TEST_F(ContentBuild, LevelSetsHoldWhatIsNearTheirFrames) {
    // Two small boxes far apart along a straight rail.
    const std::string text =
        "piece box 1 1 1 at 0 0 0\n"
        "piece box 1 1 1 at 0 0 100\n"
        "rail 11\npoint 0 0 0\npoint 0 0 100\n";
    // Eleven frames over 100 units put frame i at z = 10 * i.
    MapSets near = ReadMap(Bytes(Build("l.level", text + "sets near 15\n")));
    ASSERT_EQ(near.sets.size(), 11u);
    // A box has four vertices of its own on each of six faces, which makes 24 vertices and 36
    // indices. The first box owns vertices 0 to 23 and the second 24 to 47.
    EXPECT_EQ(near.vertices, 48u);
    // Tells whether a set draws from the vertices lo up to but not including hi, that is, from one
    // box.
    auto uses = [](const std::vector<unsigned short> &set, unsigned short lo, unsigned short hi) {
        for (unsigned short i : set)
            if (i >= lo && i < hi) return true;
        return false;
    };
    EXPECT_TRUE(uses(near.sets[0], 0, 24));
    EXPECT_FALSE(uses(near.sets[0], 24, 48));
    EXPECT_TRUE(near.sets[5].empty());  // 50 to 60: nothing within 15
    EXPECT_TRUE(uses(near.sets[9], 24, 48));  // frame 10 is close
    EXPECT_FALSE(uses(near.sets[9], 0, 24));
    // The last frame stands in the second box and holds the whole of it, but nothing of the first.
    EXPECT_EQ(near.sets[10].size(), 36u);

    // Without a sets line nothing is left out by distance: each set holds both boxes, 2 * 36
    // indices.
    MapSets all = ReadMap(Bytes(Build("l.level", text)));
    for (const auto &set : all.sets) EXPECT_EQ(set.size(), 72u);
    Vector3 mid;
    // Frame 5 of 0 to 10 is halfway along the rail, at z = 50.
    all.rail.Eval(5, &mid, nullptr);
    EXPECT_NEAR(mid.z, 50.0f, 1e-3f);
}

TEST_F(ContentBuild, ShapesWindOutwardOrInward) {
    // A box seen from outside: each triangle's normal points away from its centre.
    for (const char *inside : {"", " inside"}) {
        SCOPED_TRACE(inside);
        const std::vector<uint8_t> map =
            Bytes(Build("b.level", std::string("piece box 2 2 2 at 5 0 0") + inside + "\nrail 1\npoint 0 0 0\n"));
        MapSets m = ReadMap(map);
        // A rail of one frame takes 32 bytes and the vertex count 4, so the vertices start at byte
        // 36. A longer rail in the source would move them.
        const unsigned char *v = map.data() + 32 + 4;
        auto pos = [&](unsigned short i) {
            float f[3];
            // Copied out rather than cast, since the file's bytes carry no promise of float
            // alignment.
            memcpy(f, v + 24 * size_t(i), 12);
            return Vector3(f[0], f[1], f[2]);
        };
        ASSERT_EQ(m.sets[0].size(), 36u);
        for (size_t t = 0; t < 36; t += 3) {
            const Vector3 a = pos(m.sets[0][t]), b = pos(m.sets[0][t + 1]), c = pos(m.sets[0][t + 2]);
            // The cross product of two edges points to the side from which a, b, c run
            // counter-clockwise.
            const Vector3 n = (b - a).Cross(c - a);
            // From the box's centre at (5, 0, 0) to the triangle's centre, so it points outward on
            // a convex shape. The word inside reverses the winding, and with it the sign of the
            // dot product.
            const Vector3 out = (a + b + c) * (1.0f / 3.0f) - Vector3(5, 0, 0);
            EXPECT_EQ(n.Dot(out) > 0, *inside == '\0') << t;
        }
    }
}

// Two pieces laid edge to edge under a turn meet on exactly the same
// points: the turn's rounding would otherwise leave a hair's gap along the
// edge, which the rasterizer shows as a dashed seam of the background.
TEST_F(ContentBuild, PiecesLaidEdgeToEdgeShareTheirEdgesExactly) {
    // Each line holds two equal pieces whose centres lie one side length apart before the turn.
    // The second pair, 32 deep at z = 0 and z = 32, meets at z = 16.
    const char *const pairs[] = {
        // level9's ceiling slabs: two boards' lengths along the ride, turned square.
        "piece box 640 3.2 1280 at 0 321.6 -960 turn 90 0 0\npiece box 640 3.2 1280 at 0 321.6 -320 turn 90 0 0\n",
        "piece box 64 8 32 at 0 0 0 turn 180 0 0\npiece box 64 8 32 at 0 0 32 turn 180 0 0\n",
        "piece box 32 32 32 at 0 0 0 turn 0 90 0\npiece box 32 32 32 at 0 32 0 turn 0 90 0\n",
        "piece strip 64 64 2 2 0 1 at 0 100 0 turn 90 0 180\npiece strip 64 64 2 2 0 1 at 0 100 64 turn 90 0 180\n",
    };
    for (const char *pair : pairs) {
        SCOPED_TRACE(pair);
        const std::vector<uint8_t> map = Bytes(Build("e.level", std::string(pair) + "rail 1\npoint 0 0 0\n"));
        MapSets m = ReadMap(map);
        // The vertices start at byte 36 here too, because the rail again has a single frame.
        const unsigned char *v = map.data() + 32 + 4;
        std::vector<Vector3> points;
        for (uint32_t i = 0; i < m.vertices; ++i) {
            float f[3];
            memcpy(f, v + 24 * size_t(i), 12);
            points.emplace_back(f[0], f[1], f[2]);
        }
        int shared = 0;
        for (size_t a = 0; a < points.size(); ++a)
            for (size_t b = a + 1; b < points.size(); ++b) {
                const Vector3 d = points[a] - points[b];
                // Points closer than 0.01 are meant to be the same corner, and their distance must
                // then be exactly 0. Those farther apart are different corners.
                if (d.Length() > 0.01f) continue;
                EXPECT_EQ(d.Length(), 0.0f) << a << " " << b;
                ++shared;
            }
        // Keeps the test from passing without having compared a single pair.
        EXPECT_GT(shared, 0);
    }
}

TEST_F(ContentBuild, ObjPiecesTurnTheirTextureRowsAndAreListedAsInputs) {
    src.Write("tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n");
    const std::vector<uint8_t> map = Bytes(Build("o.level", "piece obj tri.obj scale 2 colour 1 2 3 4\nrail 1\npoint 0 0 0\n"));
    EXPECT_EQ(inputs, std::vector<std::string>{src.File("tri.obj")});
    MapSets m = ReadMap(map);
    ASSERT_EQ(m.vertices, 3u);
    const unsigned char *v = map.data() + 32 + 4;
    float f[5];
    // The third vertex, the one with y = 1 and texture v = 1. Its position goes to f[0] to f[2],
    // and its texture coordinates, which follow the four colour bytes, to f[3] and f[4].
    memcpy(f, v + 24 * 2, 12);
    memcpy(f + 3, v + 24 * 2 + 16, 8);
    EXPECT_EQ(f[1], 2.0f);  // scaled
    EXPECT_EQ(f[4], 0.0f);  // OBJ's v = 1 is the image's top row
    EXPECT_EQ(std::vector<uint8_t>(v + 12, v + 16), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(ContentBuild, FigurePosesTurnAboutPivotsFollowParentsAndWindForTheModel) {
    // The arm reaches from its pivot at the origin to x = 2 and the hand is centred at x = 2.25.
    // The hand has no keys of its own, so whatever moves it comes from its parent, the arm.
    const std::string fig =
        "part arm box 2 0.5 0.5 at 1 0 0 pivot 0 0 0\n"
        "part hand box 0.5 0.5 0.5 at 2.25 0 0 parent arm\n"
        "anim swing frames 11\n"
        "key 0 arm\n"
        "key 10 arm turn 90 0 0\n"
        "anim rise frames 2\n"
        "key 1 arm move 0 1 0\n";
    Build("f.fig", fig);
    // The model comes first, then one file per animation in the order of the anim lines, named
    // after figure and animation.
    EXPECT_EQ(content::OutputsOf(src.File("f.fig")),
              (std::vector<std::string>{"f.mdl", "f_swing.anm", "f_rise.anm"}));
    // The model and its animations are opened by bare name, so the built files must be added here
    // before ModelMdl is made.
    testkit::MemoryFiles files;
    files.Add("f.mdl", Bytes(out.File("f.mdl")));
    files.Add("f_swing.anm", Bytes(out.File("f_swing.anm")));
    files.Add("f_rise.anm", Bytes(out.File("f_rise.anm")));
    Properties props;
    props.Set("filename", std::string("f.mdl"));
    ModelMdl model(props);
    // Two boxes of 24 vertices, with one texture coordinate for each vertex.
    ASSERT_EQ(model.GetTexCoords().size(), 48u);
    model.AddAnimation("swing", "f_swing.anm");
    model.AddAnimation("rise", "f_rise.anm");
    ASSERT_TRUE(model.SetAnimation("swing"));
    ASSERT_EQ(model.GetFrameCount(), 11u);
    const auto &frames = model.GetCurrentAnimation()->frames;
    // The hand's centre: the mean of its 24 vertices, in model units.
    auto centre = [](const ModelMdlAnmFrame<VertexPos16Clr> &frame, size_t from) {
        Vector3 sum;
        for (size_t i = from; i < from + 24; ++i)
            sum = sum + Vector3(frame.vertices[i].x, frame.vertices[i].y, frame.vertices[i].z) * (1.0f / 128.0f);
        return sum * (1.0f / 24.0f);
    };
    const Vector3 start = centre(frames[0], 24), end = centre(frames[10], 24), half = centre(frames[5], 24);
    EXPECT_NEAR(start.x, 2.25f, 0.01f);
    EXPECT_NEAR(end.x, 0.0f, 0.01f);  // yaw 90 turns +X to -Z
    EXPECT_NEAR(end.z, -2.25f, 0.01f);
    // Halfway between the keys the arm has turned 45 degrees, so x is 2.25 * 0.707, about 1.59.
    // Blending positions instead of angles would give 1.125.
    EXPECT_NEAR(half.x, 2.25f * std::sqrt(0.5f), 0.02f);
    EXPECT_EQ(frames[0].vertices[0].color[0], 255);

    ASSERT_TRUE(model.SetAnimation("rise"));
    const auto &rise = model.GetCurrentAnimation()->frames;
    // Before its first key a part holds that key's pose.
    EXPECT_NEAR(centre(rise[0], 24).y, 1.0f, 0.01f);

    // The model culls front faces: seen from outside its triangles wind clockwise.
    const std::vector<unsigned short> &idx = model.GetIndices().indices;
    // The first 36 indices are the arm's box.
    for (size_t t = 0; t < 36; t += 3) {
        auto p = [&](unsigned short i) {
            const VertexPos16Clr &v = frames[0].vertices[i];
            return Vector3(v.x, v.y, v.z);
        };
        const Vector3 a = p(idx[t]), b = p(idx[t + 1]), c = p(idx[t + 2]);
        const Vector3 n = (b - a).Cross(c - a);
        // The arm's centre at x = 1 is 128 in the stored units. The points stay unscaled because
        // only the sign of the result counts.
        const Vector3 out = (a + b + c) * (1.0f / 3.0f) - Vector3(128, 0, 0);
        EXPECT_LT(n.Dot(out), 0.0f) << t;
    }
    EXPECT_TRUE(debug.Errors().empty()) << debug.Errors();
}

TEST_F(ContentBuild, CopiedSourcesAndDependencyFiles) {
    const std::string lua = Build("Startup.lua", "StartModule = \"TolvaneGame\"\n");
    EXPECT_EQ(testkit::ReadWholeFile(lua), "StartModule = \"TolvaneGame\"\n");
    // Make splits a dependency file at spaces, so those inside a path must be written with a
    // backslash. Each input goes on a continued line of its own.
    ASSERT_TRUE(content::WriteDepfile(out.File("x.d"), "/o ut/a.mdl", {"/in/b c.obj", "/in/d.obj"}));
    EXPECT_EQ(testkit::ReadWholeFile(out.File("x.d")), "/o\\ ut/a.mdl: \\\n  /in/b\\ c.obj \\\n  /in/d.obj\n");
}

TEST_F(ContentBuild, FontSourcesRenderTheirTrueTypeFileAndListIt) {
    // The test reads this font from the system, so it needs DejaVu installed at this path.
    const char ttf[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    const std::string font = Build("caption.font", std::string("# a caption\ntruetype ") + ttf + "\npixels 14\ncodes 48 57\n");
    EXPECT_EQ(content::MainOutput(src.File("caption.font")), "caption.tvfnt");
    formats::FontImage made;
    std::string error;
    // The expected file is made by calling MakeFont directly with the numbers from the source, so
    // this test covers the reading of the source and not the look of the glyphs. Codes 48 to 57
    // are the ten digits, both ends included.
    ASSERT_TRUE(MakeFont(ttf, 14, 48, 57, made, error)) << error;
    EXPECT_EQ(Bytes(font), formats::FontFile(made));
    EXPECT_EQ(made.glyphs.size(), 10u);
    EXPECT_EQ(inputs, std::vector<std::string>{ttf});
    // Without a codes line: the printable ASCII codes.
    const std::string all = Build("all.font", std::string("truetype ") + ttf + "\npixels 14\n");
    ASSERT_TRUE(MakeFont(ttf, 14, 32, 126, made, error)) << error;
    EXPECT_EQ(Bytes(all), formats::FontFile(made));
}
