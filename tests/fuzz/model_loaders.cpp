// Feeds arbitrary bytes to the model, vertex-animation, index-block and
// camera-path loaders, then checks that whatever they accepted can be drawn
// without reading past an array.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/CameraAnim.h"
#include "Engine/MeshIndices.h"
#include "Engine/ModelMdl.h"
#include "Engine/Properties.h"
#include "System/SystemModuleFile.h"
#include "Util/Log.h"

namespace {

// Reads land here so they are not optimised away.
volatile unsigned sSink;

// Serves the two files of one input and counts the buffers handed out.
class InputFiles : public SystemModuleFile {
public:
    void Tick() override {}
    void SetBasePath(const std::string &) override {}
    const std::string &GetBasePath() const override { return base; }
    const std::string &GetBaseWritePath() const override { return base; }
    void *LoadFile(const std::string &name, int *size) override {
        const std::vector<uint8_t> *bytes = name == "fuzz.mdl" ? &model : name == "fuzz.anm" ? &anim : nullptr;
        if (!bytes) {
            if (size) *size = -1;
            return nullptr;
        }
        unsigned char *buffer = new unsigned char[bytes->size() + 1]();
        std::copy(bytes->begin(), bytes->end(), buffer);
        if (size) *size = int(bytes->size());
        ++outstanding;
        return buffer;
    }
    void FreeFile(void *buffer) override {
        if (!buffer) return;
        --outstanding;
        delete[] static_cast<unsigned char *>(buffer);
    }

    std::string base;
    std::vector<uint8_t> model, anim;
    int outstanding = 0;
};

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// What ModelMdl::Draw would hand to OpenGL for the current frame, if it
// would draw at all, must lie inside the arrays.
void CheckDrawable(const ModelMdl &model) {
    const ModelMdl::Animation *anim = model.GetCurrentAnimation();
    if (!anim || anim->frames.empty()) return;
    const ModelMdlAnmFrame<VertexPos16Clr> &frame = anim->frames[model.GetCurrentFrame() % anim->frames.size()];
    Check(frame.vertices.size() == frame.vertexCount);
    if (frame.vertices.empty() || frame.vertices.size() < model.GetVerticesNeeded()) return;
    const std::vector<VertexTex> &uv = model.GetTexCoords();
    for (unsigned short index : model.GetIndices().indices) {
        Check(index < frame.vertices.size());
        sSink += unsigned(frame.vertices[index].color[0]);
        if (!uv.empty()) {
            Check(index < uv.size());
            sSink += uv[index].uv.x > 0.5f ? 1u : 0u;
        }
    }
}

void FuzzModel(const uint8_t *data, size_t size) {
    static boost::shared_ptr<InputFiles> files = [] {
        boost::shared_ptr<InputFiles> made(new InputFiles);
        gFile = made;
        return made;
    }();
    // The first two bytes say how much of the rest is the model file; the
    // remainder is one vertex-animation file.
    size_t split = size_t(data[0]) | (size_t(data[1]) << 8);
    data += 2;
    size -= 2;
    if (split > size) split = size;
    files->model.assign(data, data + split);
    files->anim.assign(data + split, data + size);
    Properties props;
    props.Set("name", "fuzz");
    props.Set("filename", "fuzz.mdl");
    ModelMdl model(props);
    model.AddAnimation("a", "fuzz.anm");
    model.AddAnimation("b", "fuzz.mdl");
    for (const char *name : {"a", "b"}) {
        if (!model.SetAnimation(name)) continue;
        unsigned int frames = model.GetFrameCount();
        for (unsigned int f = 0; f < frames && f < 64; ++f) {
            model.SetAnimationFrame(float(f));
            CheckDrawable(model);
        }
        CheckDrawable(model);
    }
    Check(files->outstanding == 0);
}

}  // namespace

// Printing is off: every refused input would print a line.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    SetLogEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    CameraAnim path;
    unsigned int used = path.Load(data, size);
    Check(used <= size);
    Check(used == 0 || used == 4 + 28 * path.GetNumFrames());
    if (used) {
        Vector3 p;
        Quat q;
        for (float t : {-1.0f, 0.0f, 0.5f, path.GetMaxFrame() - 0.5f, path.GetMaxFrame(), 1e9f}) path.Eval(t, &p, &q);
    }
    std::istringstream stream(std::string(reinterpret_cast<const char *>(data), size));
    CameraAnim streamed;
    streamed.Load(stream);

    MeshIndices set;
    unsigned int limit = size ? data[0] : 0;
    used = set.Load(data, size, limit);
    Check(used <= size);
    if (used) Check(set.IndicesBelow(limit) || used == 4);
    Check(MeshIndices::SkipLoad(data, size) <= size);

    ModelMdl::Animation anim;
    used = anim.Load(data, size);
    Check(used <= size);
    for (const ModelMdlAnmFrame<VertexPos16Clr> &frame : anim.frames) {
        Check(frame.vertices.size() == frame.vertexCount);
        if (!frame.vertices.empty()) sSink += frame.vertices.back().color[3];
    }

    if (size >= 2) FuzzModel(data, size);
    return 0;
}
