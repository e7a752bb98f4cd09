#include "Engine/Model.h"

#include <cstdio>

#include "Engine/Application.h"
#include "Engine/Material.h"
#include "Engine/Properties.h"
#include "System/SystemModulePlatform.h"

namespace {
bool FindMaterial(const std::string &materialName, boost::shared_ptr<Material> &out) {
    return gApplication && gApplication->GetResource(materialName, out);
}
}  // namespace

Model::Model(Properties &props) : levelTag(0), manager(nullptr), materials(1), activeMaterial(0), currentFrame(0) {
    props.Get("name", name);
    std::string materialName;
    if (props.Get("material", materialName)) {
        boost::shared_ptr<Material> material;
        if (FindMaterial(materialName, material))
            SetMaterial(material, 0);
        else if (gPlatform)
            gPlatform->DebugError("Model %s failed to load material %s in index 0 (material=)\n", name.c_str(),
                                  materialName.c_str());
    }
    for (int i = 0; i < 10; ++i) {
        char key[32];
        snprintf(key, sizeof key, "material%d", i);
        if (!props.Get(key, materialName)) continue;
        boost::shared_ptr<Material> material;
        if (FindMaterial(materialName, material))
            SetMaterial(material, i);
        else if (gPlatform)
            gPlatform->DebugError("Model %s failed to load material %s in index %i\n", name.c_str(),
                                  materialName.c_str(), i);
    }
}

Model::~Model() {}

void Model::SetMaterial(boost::shared_ptr<Material> material, int index) {
    if (index < 0) return;
    if (size_t(index) >= materials.size()) materials.resize(size_t(index) + 1);
    materials[size_t(index)] = material;
}

boost::shared_ptr<Material> Model::GetMaterial(int index) {
    if (index < 0 || size_t(index) >= materials.size()) return boost::shared_ptr<Material>();
    return materials[size_t(index)];
}

boost::shared_ptr<Material> Model::GetMaterial() { return GetMaterial(activeMaterial); }

void Model::SetActiveMaterial(int index) {
    if (index == activeMaterial || index < 0 || size_t(index) >= materials.size() || !materials[size_t(index)])
        return;
    activeMaterial = index;
}

bool Model::IsValid() const {
    const boost::shared_ptr<Material> &material = materials[size_t(activeMaterial)];
    return material && material->IsValid();
}
