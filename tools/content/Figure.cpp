/*
 * Turns a text description of parts, animations and keys into one model file plus one vertex
 * animation file per animation. BuildFigure reads all lines into parts and anims, then joins the
 * part meshes into one mesh. Its texture coordinates and indices go into the model, its positions
 * only into the animations. For each frame it poses the parts, parents before children, and moves
 * each vertex by the pose of the part that owns it. Vertex order ties the files together, so the
 * model and the animation frames must all follow the joined mesh.
 */
#include <cmath>
#include <map>

#include "Builders.h"
#include "Geometry.h"
#include "formats/GeometryFiles.h"

namespace content {

namespace {

// A rigid piece of the figure. Mesh and pivot are both in figure coordinates, not relative to the
// parent. The parent is an index into the parts list, lower than the part's own, or -1 for a root.
struct Part {
    std::string name;
    Mesh mesh;
    Vec3 pivot;
    int parent = -1;
    int line = 0;
};

// A move or turn that the key line leaves out stays at zero or identity; it is not carried over
// from the key before.
struct Key {
    long frame;
    Vec3 move;
    Rot turn;
};

// Each key list is in strictly rising frame order, which LocalPose relies on. A part without keys
// has no entry.
struct Anim {
    std::string name;
    long frames = 0;
    std::map<int, std::vector<Key>> keys;  // by part
};

int FindPart(const std::vector<Part> &parts, const std::string &name) {
    for (size_t i = 0; i < parts.size(); ++i)
        if (parts[i].name == name) return int(i);
    return -1;
}

// The part's own move and turn at a frame, held before its first key and
// after its last.
Pose LocalPose(const Part &part, const std::vector<Key> *keys, long frame) {
    // Without keys these stay zero and identity, the pivot terms cancel, and the part just follows
    // its parent.
    Vec3 move;
    Rot turn;
    if (keys && !keys->empty()) {
        const std::vector<Key> &k = *keys;
        // Outside the keys both pointers meet on one key, so u is 0 and that key is held. Between
        // keys at frames 0 and 10, frame 4 gives u = 0.4.
        const Key *k0 = &k.front(), *k1 = &k.back();
        if (frame <= k0->frame) {
            k1 = k0;
        } else if (frame >= k1->frame) {
            k0 = k1;
        } else {
            for (size_t i = 0; i + 1 < k.size(); ++i) {
                if (k[i].frame <= frame && frame < k[i + 1].frame) {
                    k0 = &k[i];
                    k1 = &k[i + 1];
                    break;
                }
            }
        }
        const float u = k1->frame > k0->frame ? float(frame - k0->frame) / float(k1->frame - k0->frame) : 0.0f;
        move = k0->move + (k1->move - k0->move) * u;
        turn = Rot::Slerp(k0->turn, k1->turn, u);
    }
    // About the pivot: p -> pivot + move + turn(p - pivot).
    return {part.pivot + move - turn.Apply(part.pivot), turn};
}

}  // namespace

// Works from the raw words, without parsing or building. Names and order must match the files
// BuildFigure adds: the model first, then the animations in source order.
std::vector<std::string> FigureOutputs(const SourceFile &source, const std::string &stem) {
    std::vector<std::string> names{stem + ".mdl"};
    for (const SourceLine &line : source.Lines())
        if (line.words[0] == "anim" && line.words.size() > 1) names.push_back(stem + "_" + line.words[1] + ".anm");
    return names;
}

Built BuildFigure(const SourceFile &source, const std::string &stem) {
    Built built;
    std::vector<Part> parts;
    std::vector<Anim> anims;
    for (const SourceLine &line : source.Lines()) {
        Cursor c(source, line);
        const std::string word = c.Word("statement");
        if (word == "part") {
            Part part;
            part.name = c.Word("part name");
            part.line = line.number;
            if (FindPart(parts, part.name) >= 0) c.Fail("part '" + part.name + "' is named twice");
            // Reading stops at pivot or parent, so the shape and its placement words come first;
            // after that the loop below takes only these two words.
            Piece piece = ReadPiece(c, {"pivot", "parent"});
            built.inputs.insert(built.inputs.end(), piece.inputs.begin(), piece.inputs.end());
            part.mesh = std::move(piece.mesh);
            // The placement's origin serves as the pivot unless a pivot word replaces it.
            part.pivot = piece.at;
            while (!c.Done()) {
                if (c.Take("pivot")) {
                    part.pivot.x = c.Number("x");
                    part.pivot.y = c.Number("y");
                    part.pivot.z = c.Number("z");
                } else if (c.Take("parent")) {
                    const std::string parent = c.Word("parent part");
                    // The part itself is not in the list yet, so it cannot be its own parent, and
                    // cycles cannot form.
                    part.parent = FindPart(parts, parent);
                    if (part.parent < 0) c.Fail("unknown parent part '" + parent + "' (parents come first)");
                } else {
                    c.Fail("unexpected '" + c.Peek() + "'");
                }
            }
            parts.push_back(std::move(part));
        } else if (word == "anim") {
            Anim anim;
            anim.name = c.Word("animation name");
            // The name becomes part of an output file name.
            if (!IsPlainName(anim.name)) c.Fail("animation name '" + anim.name + "' may hold only letters, digits, _ and -");
            for (const Anim &a : anims)
                if (a.name == anim.name) c.Fail("animation '" + anim.name + "' is named twice");
            if (!c.Take("frames")) c.Fail("expected 'frames' after the animation name");
            anim.frames = c.Integer("frame count", 1, 65535);
            anims.push_back(anim);
        } else if (word == "key") {
            if (anims.empty()) c.Fail("key comes before any anim line");
            // Keys belong to the latest anim line above them.
            Anim &anim = anims.back();
            Key key;
            // Drawn frames run from 0 to frames - 1. A key at the frame count itself is not
            // reached but still steers the blend: with keys at 0 and 10 in a 10-frame animation,
            // frame 9 is nine tenths of the way.
            key.frame = c.Integer("key frame", 0, anim.frames);
            const std::string partName = c.Word("part name");
            const int part = FindPart(parts, partName);
            if (part < 0) c.Fail("unknown part '" + partName + "'");
            while (!c.Done()) {
                if (c.Take("move")) {
                    key.move.x = c.Number("x");
                    key.move.y = c.Number("y");
                    key.move.z = c.Number("z");
                } else if (c.Take("turn")) {
                    const float yaw = c.Number("yaw"), pitch = c.Number("pitch"), roll = c.Number("roll");
                    key.turn = Rot::FromDegrees(yaw, pitch, roll);
                } else {
                    c.Fail("unexpected '" + c.Peek() + "' (move or turn)");
                }
            }
            std::vector<Key> &keys = anim.keys[part];
            if (!keys.empty() && key.frame <= keys.back().frame)
                c.Fail("key frames of part '" + partName + "' must increase within an animation");
            keys.push_back(key);
        } else {
            c.Fail("unknown statement '" + word + "' (part, anim or key)");
        }
        c.End();
    }
    if (parts.empty()) throw BuildError(source.Path(), 0, "no part lines");
    if (anims.empty()) throw BuildError(source.Path(), 0, "no anim lines: a model draws only through an animation");

    Mesh all;
    std::vector<int> owner;
    for (size_t p = 0; p < parts.size(); ++p) {
        all.Append(parts[p].mesh);
        // Only the new slots are filled with p: parts of 24 and 10 vertices give owner 0 for
        // vertices 0 to 23 and owner 1 for 24 to 33.
        owner.resize(all.vertices.size(), int(p));
    }
    // Must come before the uint16_t casts below: 65536 vertices are numbered 0 to 65535, which
    // just fits.
    if (all.vertices.size() > 65536)
        throw BuildError(source.Path(), 0, "the figure has more than 65536 vertices, more than 16-bit indices reach");
    std::vector<formats::TexCoord> texCoords;
    for (const MeshVertex &v : all.vertices) texCoords.push_back({v.u, v.v});
    // Models cull their front faces: wind the triangles the other way.
    std::vector<uint16_t> indices;
    for (size_t t = 0; t + 2 < all.triangles.size(); t += 3)
        indices.insert(indices.end(), {uint16_t(all.triangles[t]), uint16_t(all.triangles[t + 2]),
                                       uint16_t(all.triangles[t + 1])});
    built.files.emplace_back(stem + ".mdl", formats::ModelFile(texCoords, indices));

    for (const Anim &anim : anims) {
        std::vector<std::vector<formats::AnimVertex>> frames;
        for (long f = 0; f < anim.frames; ++f) {
            std::vector<Pose> world(parts.size());
            for (size_t p = 0; p < parts.size(); ++p) {
                auto found = anim.keys.find(int(p));
                const Pose local = LocalPose(parts[p], found == anim.keys.end() ? nullptr : &found->second, f);
                // The part's own pose runs first, then its parent's finished pose, which is
                // already in world because parents have lower indices.
                world[p] = parts[p].parent < 0 ? local : local.Then(world[size_t(parts[p].parent)]);
            }
            std::vector<formats::AnimVertex> frame;
            for (size_t i = 0; i < all.vertices.size(); ++i) {
                const MeshVertex &v = all.vertices[i];
                const Vec3 p = world[size_t(owner[i])].Apply(v.p);
                long q[3];
                const float c[3] = {p.x, p.y, p.z};
                for (int k = 0; k < 3; ++k) {
                    // Positions are stored as 16-bit steps of 1/128, so 1.5 becomes 192. The range
                    // test must precede the int16_t casts: -256 gives -32768 and fits, 256 gives
                    // 32768 and fails.
                    q[k] = std::lround(double(c[k]) * 128.0);
                    if (q[k] < -32768 || q[k] > 32767)
                        throw BuildError(source.Path(), parts[size_t(owner[i])].line,
                                         "part '" + parts[size_t(owner[i])].name + "' leaves the model's range (-256 to 256) in anim '" +
                                             anim.name + "' frame " + std::to_string(f));
                }
                frame.push_back({int16_t(q[0]), int16_t(q[1]), int16_t(q[2]), v.rgba[0], v.rgba[1], v.rgba[2], v.rgba[3]});
            }
            frames.push_back(std::move(frame));
        }
        built.files.emplace_back(stem + "_" + anim.name + ".anm", formats::VertexAnimationFile(frames));
    }
    return built;
}

}  // namespace content
