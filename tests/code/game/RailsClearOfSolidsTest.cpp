// Every level's rail, as the built map gives it and the camera evaluates it,
// keeps the camera's near plane out of the world's solids: sampled every
// couple of units along each rail, the near plane looking along the rail
// and, since the view turns toward what the level shows, the eye's
// surroundings as far as the near plane's corners reach in any direction.
// A crate or a pillar the rail passes through shows the player its inside.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <set>
#include <string>
#include <vector>

#include "Engine/VertexFormats.h"
#include "Math/Matrix.h"
#include "Math/Quat.h"
#include "Math/Util.h"
#include "code/game/level/MapFile.h"
#include "kit/WorldSolids.h"

namespace {

using testkit::NearPlane;
using testkit::WorldSolids;

// The world's units between two samples along a rail.
const float kSampleEvery = 2.0f;
// The game's screen: 480 by 320 points.
const float kAspect = 480.0f / 320.0f;

// A box's faces, counter-clockwise seen from outside, or from within when
// `inward` (a room).
void AddBox(std::vector<VertexPosClrTex> &vertices, std::vector<unsigned short> &set, Vector3 centre, Vector3 half,
            bool inward) {
    const Vector3 axes[3] = {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)};
    const float halves[3] = {half.x, half.y, half.z};
    for (int a = 0; a < 3; ++a)
        for (float sign : {1.0f, -1.0f}) {
            const Vector3 n = axes[a] * sign;
            // s x t = n, so s, then t, turns counter-clockwise about n.
            const Vector3 s = axes[(a + 1) % 3] * halves[(a + 1) % 3] * sign;
            const Vector3 t = axes[(a + 2) % 3] * halves[(a + 2) % 3];
            const Vector3 c = centre + n * halves[a];
            const Vector3 quad[4] = {c - s - t, c + s - t, c + s + t, c - s + t};
            const unsigned short first = (unsigned short)vertices.size();
            for (const Vector3 &p : quad) vertices.push_back(VertexPosClrTex(p.x, p.y, p.z, 0xffffffffu, 0, 0));
            const int order[6] = {0, 1, 2, 0, 2, 3};
            for (int i = 0; i < 6; ++i) set.push_back((unsigned short)(first + order[inward ? 5 - i : i]));
        }
}

// Every map the build made, loose or in a level's archive, the sky's aside:
// the sky is drawn about the view wherever it is, never ridden through.
std::vector<std::string> BuiltMaps() {
    std::set<std::string> names;
    const char *data = getenv("TOLVANE_DATA");
    DIR *dir = data ? opendir(data) : nullptr;
    if (!dir) return {};
    while (dirent *entry = readdir(dir)) {
        const std::string file = entry->d_name;
        for (const char *ending : {".map", ".pkz"})
            if (file.size() > 4 && file.compare(file.size() - 4, 4, ending) == 0 && file != "skydome.map")
                names.insert(file.substr(0, file.size() - 4));
    }
    closedir(dir);
    return std::vector<std::string>(names.begin(), names.end());
}

bool ReadMap(const std::string &name, MapFileData &map) {
    const std::vector<unsigned char> bytes = testkit::ReadShippedMap(name);
    return !bytes.empty() && ReadMapFile(bytes.data(), bytes.size(), 0, name + ".map", map);
}

}  // namespace

TEST(RailsClearOfSolids, ASolidIsMetFromBehindOnlyFromWithin) {
    std::vector<VertexPosClrTex> vertices;
    std::vector<unsigned short> set;
    AddBox(vertices, set, Vector3(0, 160, 0), Vector3(384, 160, 1000), true);  // the hall
    AddBox(vertices, set, Vector3(96, 32, 0), Vector3(32, 32, 32), false);     // a crate on its floor
    WorldSolids solids;
    solids.Build(vertices, {set});
    ASSERT_EQ(solids.FaceCount(), 24u);
    struct Case {
        Vector3 at;
        bool inside;
        const char *what;
    } cases[] = {
        {Vector3(0, 72, 0), false, "the hall's air"},
        {Vector3(96, 72, 0), false, "just over the crate"},
        {Vector3(96, 32, 0), true, "the crate's middle"},
        {Vector3(70, 60, 20), true, "inside the crate by its top corner"},
        {Vector3(500, 72, 0), true, "beyond the hall's wall"},
        {Vector3(0, -10, 0), true, "under the floor"},
    };
    for (const Case &c : cases) EXPECT_EQ(solids.Inside(c.at), c.inside) << c.what;
    // The near plane reaches into the crate from just outside it.
    NearPlane plane;
    plane.eye = Vector3(96, 32, -32.5f);
    plane.fwd = Vector3(0, 0, 1);
    plane.up = Vector3(0, 1, 0);
    EXPECT_TRUE(solids.NearPlaneInside(plane));
    plane.eye = Vector3(96, 32, -34.0f);
    EXPECT_FALSE(solids.NearPlaneInside(plane));
}

TEST(RailsClearOfSolids, EveryRailKeepsTheNearPlaneOutOfTheSolids) {
    const std::vector<std::string> maps = BuiltMaps();
    ASSERT_GE(maps.size(), 9u) << "the levels' maps are in the resource folder";
    for (const std::string &name : maps) {
        MapFileData map;
        ASSERT_TRUE(ReadMap(name, map)) << name;
        WorldSolids solids;
        solids.Build(map.vertices, map.sets);
        const float last = map.path.GetMaxFrame();
        int samples = 0, failures = 0;
        std::string first;
        for (int frame = 0; frame <= int(last); ++frame) {
            Vector3 a, b;
            map.path.Eval(float(frame), &a, nullptr);
            map.path.Eval(std::min(last, float(frame + 1)), &b, nullptr);
            const int steps = std::max(1, int(std::ceil((b - a).Length() / kSampleEvery)));
            for (int step = 0; step < steps && (step == 0 || frame < int(last)); ++step) {
                const float t = std::min(last, float(frame) + float(step) / float(steps));
                Vector3 eye;
                Quat q(0, 0, 0, 1);
                map.path.Eval(t, &eye, &q);
                Matrix m;
                QuatToMatrix(q, m);
                NearPlane plane;
                plane.eye = eye;
                m.Forward(plane.fwd);
                plane.up = Vector3(0, 1, 0);
                plane.aspect = kAspect;
                std::vector<Vector3> points = plane.Points();
                // The view turned anywhere: as far as the near plane's corners reach.
                const float reach = (points[1] - eye).Length();
                for (const Vector3 &d : {Vector3(1, 0, 0), Vector3(-1, 0, 0), Vector3(0, 1, 0), Vector3(0, -1, 0),
                                         Vector3(0, 0, 1), Vector3(0, 0, -1)})
                    points.push_back(eye + d * reach);
                ++samples;
                for (const Vector3 &p : points) {
                    if (!solids.Inside(p)) continue;
                    if (failures++ == 0) {
                        char line[200];
                        std::snprintf(line, sizeof line, "frame %.2f: the eye at (%.1f, %.1f, %.1f), (%.1f, %.1f, %.1f) inside",
                                      double(t), double(eye.x), double(eye.y), double(eye.z), double(p.x), double(p.y),
                                      double(p.z));
                        first = line;
                    }
                    break;
                }
            }
        }
        std::printf("RAIL | %s | %d samples | %d inside a solid%s%s\n", name.c_str(), samples, failures,
                    first.empty() ? "" : " | first ", first.c_str());
        EXPECT_EQ(failures, 0) << name << ": " << failures << " of " << samples << " samples of the rail with the near "
                               << "plane inside a solid; the first " << first;
    }
}
