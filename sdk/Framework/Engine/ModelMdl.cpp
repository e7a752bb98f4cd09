/*
 * Loads a triangle list with texture coordinates and a set of named vertex animations, and draws
 * one frame of the chosen animation through the active material. The model file is read first,
 * since it sets verticesNeeded, against which AddAnimation checks each animation's frames.
 * SetAnimation then picks an animation, SetAnimationFrame a frame in it, and Draw and GetBounds
 * both work from that pair. File images are checked in full before their contents replace what an
 * object holds, and a refused file is left unused.
 */
#include "Engine/ModelMdl.h"

#include <GLES/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "Engine/Material.h"
#include "Engine/Properties.h"
#include "System/SystemModuleFile.h"
#include "System/SystemModulePlatform.h"
#include "Util/ByteReader.h"
#include "Util/Log.h"

// The loader copies vertex records with memcpy and swaps no bytes, so on a big-endian machine the
// 16-bit positions would come out wrong.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "file records are copied as they lie");

namespace {
// Positions are in file units, 128 to one model unit: a stored 256 is drawn at 2.0. Draw applies
// this through the matrix and GetBounds by multiplication, so both must use the same value.
const float kModelUnit = 1.0f / 128.0f;

// The box round a frame's vertices.
template <class V>
void BoundFrame(ModelMdlAnmFrame<V> &frame) {
    // An empty frame keeps the zero box from its constructor; callers test for vertices before
    // they use the box.
    if (frame.vertices.empty()) return;
    float *low = frame.mins, *high = frame.maxs;
    // Starts from the first vertex, not from zero, so that a frame lying away from the origin does
    // not get a box stretched to reach it.
    low[0] = high[0] = frame.vertices[0].x;
    low[1] = high[1] = frame.vertices[0].y;
    low[2] = high[2] = frame.vertices[0].z;
    for (const V &v : frame.vertices) {
        const float p[3] = {float(v.x), float(v.y), float(v.z)};
        for (int i = 0; i < 3; ++i) {
            if (p[i] < low[i]) low[i] = p[i];
            if (p[i] > high[i]) high[i] = p[i];
        }
    }
}

// Whether a box (mins, maxs in the units of the matrices in force) lies
// wholly outside one of the view's six clip planes, tested by the sphere
// round it. Taken from the model-view and projection matrices themselves,
// so whatever placed the model (its object, a hover, the view space of a
// weapon) is counted; a margin keeps rounding on the drawn side.
bool OutsideView(const float mins[3], const float maxs[3]) {
    float centre[3], squared = 0.0f;
    for (int i = 0; i < 3; ++i) {
        centre[i] = (mins[i] + maxs[i]) * 0.5f;
        const float half = (maxs[i] - mins[i]) * 0.5f;
        squared += half * half;
    }
    // Half the box's diagonal, so the sphere holds every corner: half sizes 3, 4 and 0 give a
    // radius of 5.
    const float radius = std::sqrt(squared);
    float mv[16], pr[16], m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    glGetFloatv(GL_PROJECTION_MATRIX, pr);
    // m = projection x model-view, column-major as GL keeps them.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            m[c * 4 + r] = pr[r] * mv[c * 4] + pr[4 + r] * mv[c * 4 + 1] + pr[8 + r] * mv[c * 4 + 2] +
                           pr[12 + r] * mv[c * 4 + 3];
    // Plane k (w +- x, y, z): row 3 plus or minus row k / 2.
    for (int k = 0; k < 6; ++k) {
        // Planes come in pairs: k = 0 and 1 give w + x and w - x, 2 and 3 use y, 4 and 5 use z. A
        // point inside the view has a value of zero or more on each.
        const int row = k / 2;
        const float sign = (k & 1) ? -1.0f : 1.0f;
        float plane[4];
        for (int c = 0; c < 4; ++c) plane[c] = m[c * 4 + 3] + sign * m[c * 4 + row];
        const float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        // A plane that cannot be normalised proves nothing, so the box counts as visible and is
        // drawn.
        if (!(length > 0.0f) || !std::isfinite(length)) return false;
        const float distance =
            (plane[0] * centre[0] + plane[1] * centre[1] + plane[2] * centre[2] + plane[3]) / length;
        if (!std::isfinite(distance)) return false;
        // The distance is in the box's own units, here file units because Draw scales first. A
        // radius of 100 is rejected only beyond -117, which is 101 plus 16.
        if (distance < -(radius * 1.01f + 16.0f)) return true;
    }
    // Not proof that the box is on screen: a sphere near a corner of the view can be outside it
    // without lying wholly behind any single plane.
    return false;
}

// What one animation may ask for, far above any of the game's own: a small
// file must not be able to demand gigabytes. Frames: over half an hour at 30
// a second. Vertices: 16-bit indices reach no more.
const unsigned int kMaxAnimationFrames = 1u << 16;
const unsigned int kMaxFrameVertices = 1u << 16;
// Limits the frames and vertices of one animation taken together (64 MiB), since many frames may
// each pass the vertex limit and still add up to too much.
const size_t kMaxAnimationBytes = size_t(64) << 20;
}  // namespace

// Works in two passes: the first walks and checks the counts, the second copies. The members are
// replaced only at the end, so a refused image leaves the earlier contents in place. A frame count
// of 0 is accepted and returns 4, the bytes of the count itself; bytes after the last frame are
// ignored.
template <class V>
unsigned int ModelMdlVtxAnm<V>::Load(const unsigned char *data, size_t size) {
    if (!data || size < 4) {
        LogPrintf("ERROR: vertex animation: %zu bytes are too few for its frame count\n", data ? size : size_t(0));
        return 0;
    }
    ByteReader in(data, size);
    uint32_t frameCount = 0;
    in.U32(frameCount);
    // Every frame record takes at least its 4-byte count.
    if (!in.Has(frameCount, 4)) {
        LogPrintf("ERROR: vertex animation: %u frames cannot fit in %zu bytes\n", frameCount, size);
        return 0;
    }
    if (frameCount > kMaxAnimationFrames) {
        LogPrintf("ERROR: vertex animation: %u frames, more than the %u allowed\n", frameCount, kMaxAnimationFrames);
        return 0;
    }
    // First walk the counts, so nothing is allocated for a damaged image.
    size_t vertexTotal = 0;
    for (unsigned int f = 0; f < frameCount; ++f) {
        uint32_t count = 0;
        if (!in.U32(count)) {
            LogPrintf("ERROR: vertex animation: frame %u of %u starts past the end\n", f, frameCount);
            return 0;
        }
        if (!in.Skip(count, sizeof(V))) {
            LogPrintf("ERROR: vertex animation: frame %u holds %u vertices, %zu bytes remain\n", f, count,
                      in.Remaining());
            return 0;
        }
        if (count > kMaxFrameVertices) {
            LogPrintf("ERROR: vertex animation: frame %u holds %u vertices, more than the %u allowed\n", f, count,
                      kMaxFrameVertices);
            return 0;
        }
        vertexTotal += count;
    }
    const size_t needed = size_t(frameCount) * sizeof(ModelMdlAnmFrame<V>) + vertexTotal * sizeof(V);
    if (needed > kMaxAnimationBytes) {
        LogPrintf("ERROR: vertex animation: %u frames would take %zu bytes, more than the %zu allowed\n",
                  frameCount, needed, kMaxAnimationBytes);
        return 0;
    }
    // The result is a 32-bit byte count, so a larger offset would be cut short and could even turn
    // into 0, the failure answer.
    if (in.Offset() > 0xFFFFFFFFu) {
        LogPrintf("ERROR: vertex animation: image of %zu bytes is too large\n", in.Offset());
        return 0;
    }
    // One block for every frame's vertices, copied as they lie; the frames
    // are views into it.
    std::vector<ModelMdlAnmFrame<V> > parsed;
    std::vector<V> block;
    try {
        parsed.resize(frameCount);
        // Sized once, before any view is taken: growing the block later could move it and leave
        // the frames pointing at freed memory.
        block.resize(vertexTotal);
    } catch (const std::bad_alloc &) {
        LogPrintf("ERROR: vertex animation: no memory for its %u frames\n", frameCount);
        return 0;
    }
    // Reads without checks because the first pass proved every record fits. With 3 vertices in
    // frame 0, its count is at byte 4, its vertices start at byte 8 and the next count follows at
    // 8 + 3 * sizeof(V).
    const unsigned char *at = data + 4;
    size_t filled = 0;
    for (unsigned int f = 0; f < frameCount; ++f) {
        const uint32_t count = ByteReader::LoadU32(at);
        at += 4;
        if (count) std::memcpy(static_cast<void *>(block.data() + filled), at, size_t(count) * sizeof(V));
        at += size_t(count) * sizeof(V);
        parsed[f].vertexCount = count;
        parsed[f].vertices = ModelMdlFrameVertices<V>(block.data() + filled, count);
        BoundFrame(parsed[f]);
        filled += count;
    }
    // Swapping vectors hands over their buffers without moving the elements, so the views stay
    // valid. Both must be swapped together, or the frames would point into a block about to be
    // freed.
    frames.swap(parsed);
    vertexBlock.swap(block);
    return unsigned(in.Offset());
}

// The template's bodies are visible only here and the header declares this instance extern, so
// another vertex record would need its own line.
template class ModelMdlVtxAnm<VertexPos16Clr>;

// The result of Load is not used: a model whose file fails still exists, with no triangles and
// verticesNeeded at 0.
ModelMdl::ModelMdl(Properties &props) : Model(props), verticesNeeded(0) {
    std::string fileName;
    props.Get("filename", fileName);
    Load(fileName);
}

ModelMdl::~ModelMdl() {}

bool ModelMdl::Load(const std::string &fileName) {
    // Emptied before reading, so every failure path leaves no geometry from an earlier file.
    // Animations already added are kept.
    texCoords.clear();
    indices.indices.clear();
    verticesNeeded = 0;
    try {
        return LoadImage(fileName);
    } catch (const std::bad_alloc &) {
        LogPrintf("ERROR: model file '%s': no memory to read it; the model draws nothing\n", fileName.c_str());
        texCoords.clear();
        indices.indices.clear();
        verticesNeeded = 0;
        return false;
    }
}

bool ModelMdl::LoadImage(const std::string &fileName) {
    LoadedFile file(fileName);
    if (!file.Found() || file.Size() == 0) return false;
    const size_t size = file.Size();
    ByteReader in(file.Data(), size);
    uint32_t count = 0;
    if (!in.U32(count)) {
        LogPrintf("ERROR: model file '%s': %zu bytes are too few for its texture coordinate count\n", fileName.c_str(),
                  size);
        return false;
    }
    std::vector<VertexTex> readTex;
    if (!in.Has(count, sizeof(VertexTex))) {
        LogPrintf("ERROR: model file '%s': %u texture coordinates need more than the %zu bytes that remain\n",
                  fileName.c_str(), count, in.Remaining());
        return false;
    }
    if (count > kMaxFrameVertices) {
        LogPrintf("ERROR: model file '%s': %u texture coordinates, more than the %u vertices allowed\n",
                  fileName.c_str(), count, kMaxFrameVertices);
        return false;
    }
    if (count == 0 && gPlatform) gPlatform->DebugPrint("Warning: %s has no texture coordinates.\n", fileName.c_str());
    in.Array(readTex, count);
    // Without texture coordinates nothing tells the vertex count; the
    // animations' frames are checked against the indices instead.
    MeshIndices read;
    // The coordinate count doubles as the vertex count, as coordinate i belongs to vertex i, so
    // the indices are checked against it.
    if (read.Load(in.Here(), in.Remaining(), count ? count : MeshIndices::kAnyVertexCount) == 0) {
        LogPrintf("ERROR: model file '%s' is damaged; the model draws nothing\n", fileName.c_str());
        return false;
    }
    // Reached only when both parts were read, so coordinates and indices always come from the same
    // file.
    texCoords.swap(readTex);
    indices.indices.swap(read.indices);
    // The highest index plus one: triangles 0 1 2 and 2 1 3 need 4 vertices.
    for (unsigned short index : indices.indices)
        if (index + 1u > verticesNeeded) verticesNeeded = index + 1u;
    return true;
}

void ModelMdl::AddAnimation(const std::string &animName, const std::string &fileName) {
    boost::shared_ptr<Animation> existing;
    if (animations.Get(animName, existing)) return;
    LoadedFile file(fileName);
    if (!file.Found() || file.Size() == 0) {
        if (gPlatform)
            gPlatform->DebugError("\n??? MISSING ANM FILE FOR '%s' IN MODEL '%s'\n", animName.c_str(), name.c_str());
        return;
    }
    boost::shared_ptr<Animation> animation;
    // A failed allocation leaves the pointer empty, and the test below then refuses the animation.
    try {
        animation.reset(new Animation);
    } catch (const std::bad_alloc &) {
    }
    if (!animation || animation->Load(file.Data(), file.Size()) == 0) {
        LogPrintf("ERROR: vertex-animation file '%s' for '%s' of model '%s' is damaged and is not used\n",
               fileName.c_str(), animName.c_str(), name.c_str());
        return;
    }
    for (size_t f = 0; f < animation->frames.size(); ++f) {
        unsigned int count = animation->frames[f].vertexCount;
        // One short frame refuses the whole file: if the triangles need 4 vertices, a frame of 3
        // fails. Empty frames pass, since Draw skips them.
        if (count != 0 && count < verticesNeeded) {
            LogPrintf("ERROR: vertex-animation file '%s' for '%s' of model '%s': frame %zu holds %u vertices, the "
                   "model's triangles need %u; it is not used\n",
                   fileName.c_str(), animName.c_str(), name.c_str(), f, count, verticesNeeded);
            return;
        }
    }
    try {
        animations.Set(animName, animation);
    } catch (const std::bad_alloc &) {
        LogPrintf("ERROR: vertex-animation file '%s' for '%s' of model '%s': no memory to keep it; it is not used\n",
                  fileName.c_str(), animName.c_str(), name.c_str());
        return;
    }
}

size_t ModelMdl::HeldBytes() const {
    // Uses capacity instead of size, because reserved but unfilled room takes memory too.
    size_t bytes = texCoords.capacity() * sizeof(VertexTex) + indices.indices.capacity() * sizeof(unsigned short);
    for (auto it = animations.Begin(); it != animations.End(); ++it)
        if (it->second) bytes += sizeof(Animation) + it->second->HeldBytes();
    return bytes;
}

bool ModelMdl::GetBounds(Vector3 &mins, Vector3 &maxs) const {
    if (!currentAnimation || currentAnimation->frames.empty()) return false;
    // The frame number outlives a change of animation, so it is wrapped as in Draw: frame 12 of a
    // 5-frame animation becomes frame 2.
    const ModelMdlAnmFrame<VertexPos16Clr> &frame =
        currentAnimation->frames[currentFrame % unsigned(currentAnimation->frames.size())];
    if (frame.vertices.empty()) return false;
    mins = Vector3(frame.mins[0], frame.mins[1], frame.mins[2]) * kModelUnit;
    maxs = Vector3(frame.maxs[0], frame.maxs[1], frame.maxs[2]) * kModelUnit;
    return true;
}

bool ModelMdl::SetAnimation(const std::string &animName) {
    // ModelController names its animation before each query and draw, so a repeated name returns
    // here without a lookup.
    if (animName == currentAnimationName) return true;
    currentAnimationName = animName;
    // Dropped before the lookup, so an unknown name leaves no animation: GetFrameCount then gives
    // 0 and Draw shows nothing. The frame number is not reset.
    currentAnimation.reset();
    if (animations.Get(animName, currentAnimation)) return true;
    if (gPlatform) gPlatform->DebugError("ERROR: Model(%s) - unknown anim '%s'\n", name.c_str(), animName.c_str());
    return false;
}

bool ModelMdl::HasAnimation(const std::string &animName) {
    boost::shared_ptr<Animation> found;
    return animations.Get(animName, found);
}

void ModelMdl::SetAnimationFrame(float frame) {
    if (animations.Empty() || !currentAnimation) return;
    // Compared as a float first, so huge values never reach the conversion.
    const size_t frameCount = currentAnimation->frames.size();
    // Also true for a value that is not a number. The previous frame then stays: with 5 frames,
    // 4.9 selects frame 4 and 5.0 changes nothing.
    if (!(frame < float(frameCount))) return;
    const unsigned int n = frame > 0.0f ? unsigned(frame) : 0u;
    // A negative frame truncates to 0, which an animation without frames lacks.
    if (n < frameCount) currentFrame = n;
}

unsigned int ModelMdl::GetAnimationCount() { return unsigned(animations.Size()); }

unsigned int ModelMdl::GetFrameCount() { return currentAnimation ? unsigned(currentAnimation->frames.size()) : 0u; }

void ModelMdl::Draw() {
    boost::shared_ptr<Material> material = GetMaterial();
    if (animations.Empty() || !currentAnimation || !material) return;
    Animation &animation = *currentAnimation;
    // An animation without frames has nothing to show.
    if (animation.frames.empty()) return;
    animation.currentFrame = currentFrame % unsigned(animation.frames.size());
    const ModelMdlAnmFrame<VertexPos16Clr> &frame = animation.frames[animation.currentFrame];
    // An empty frame, or one too short for the triangles, is not drawn.
    if (frame.vertices.empty() || frame.vertices.size() < verticesNeeded) return;

    // The scale must come before OutsideView, which reads the matrix in force and is given a box
    // in file units.
    glPushMatrix();
    glScalef(kModelUnit, kModelUnit, kModelUnit);
    if (OutsideView(frame.mins, frame.maxs)) {
        // Balances the push on this early way out; otherwise each culled model would leave one
        // more matrix on the stack.
        glPopMatrix();
        return;
    }
    // Set only once the model is sure to be drawn, so the returns above need not restore it. The
    // end of the function leaves GL_BACK in force for whatever is drawn next.
    glCullFace(GL_FRONT);
    const int stride = sizeof(VertexPos16Clr);
    const unsigned char *vertices = reinterpret_cast<const unsigned char *>(frame.vertices.data());
    material->SetVertexStream(3, GL_SHORT, stride, vertices);
    // Colours follow the three 16-bit coordinates in each record, hence the offset of 3 * 2 = 6
    // bytes.
    material->SetColorStream(4, GL_UNSIGNED_BYTE, stride, vertices + 6);
    // Without texture coordinates the units get no stream and draw untextured.
    if (!texCoords.empty()) {
        // Both texture units read the same coordinates, as the file holds one set.
        material->SetTextureStream(GL_TEXTURE0, 2, GL_FLOAT, sizeof(VertexTex), texCoords.data());
        material->SetTextureStream(GL_TEXTURE1, 2, GL_FLOAT, sizeof(VertexTex), texCoords.data());
    }
    material->Begin();
    material->SetCombinerOperations();
    // GL reads the vertices through the raw pointers given above. The earlier size test against
    // verticesNeeded keeps the highest index inside this frame's part of the block.
    glDrawElements(GL_TRIANGLES, GLsizei(indices.indices.size()), GL_UNSIGNED_SHORT, indices.indices.data());
    material->End();
    glPopMatrix();
    glCullFace(GL_BACK);
}
