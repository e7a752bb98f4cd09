/*
 * Creates, frees and collects five kinds of named resource through shared templates, with one
 * ObjectManager for each kind. Creation looks for a stored namesake, asks ScriptLedger for room,
 * has the manager build and store the object, then charges its share. Releasing drops only the
 * manager's reference, so a resource held elsewhere lives on outside the store.
 */
#include "Engine/ResourceManager.h"

#include <vector>

#include "Engine/MadeRecord.h"
#include "Engine/Material.h"
#include "Engine/Model.h"
#include "Engine/ScriptLedger.h"
#include "Engine/Texture.h"
#include "Engine/UIElement.h"
#include "Engine/UIFontElement.h"
#include "System/SystemModulePlatform.h"

namespace {

// What a resource holds beyond its bag: a model's geometry and animations.
size_t HeldBeyondBag(const Model &model) { return model.HeldBytes(); }
// For a Model both overloads fit equally well and the plain function wins; the other kinds land
// here.
template <class T>
size_t HeldBeyondBag(const T &) {
    return 0;
}

// kind names the resource in the record of what was made. What would pass
// the ledger's cap is not made; what is made holds its share of it.
template <class T>
bool CreateIn(ObjectManager<std::string, T> &manager, const char *kind, const char *key, boost::shared_ptr<T> &out,
              Properties &props) {
    std::string name;
    std::string className;
    props.Get<std::string>(key, name);
    props.Get<std::string>("classname", className);

    // Looked up before building, because Instance notices a taken name only after constructing the
    // object, and then returns empty.
    out = manager.Get(name);
    if (out) return false;

    // Two entries holding strings of capacity 15 count 8192 + 2 * (2 * 64 + 30) = 8508 bytes.
    const size_t bytes = ScriptLedger::ThingBytes(props);
    if (!ScriptLedger::Admit((std::string("a ") + kind).c_str(), bytes)) return false;
    out = manager.Instance(className, props);
    if (out) {
        // Force, not Take: the object already exists, and a model's held bytes are known only now,
        // so the total may pass the cap. Adding to Bytes() keeps whatever the share was charged
        // during construction.
        out->ledgerShare.Force(out->ledgerShare.Bytes() + bytes + HeldBeyondBag(*out));
        MadeRecord::Note(kind, className);
        return true;
    }

    if (gPlatform) gPlatform->DebugPrint("Resource failed to create: %s (%s)\n", className.c_str(), name.c_str());
    return false;
}

template <class T>
bool FreeIn(ObjectManager<std::string, T> &manager, const std::string &name) {
    if (name.empty()) return false;
    boost::shared_ptr<T> object = manager.Get(name);
    if (!object) return false;
    // The weak pointer does not keep the object alive, so once our own reference is reset,
    // expired() tells whether another holder remains.
    boost::weak_ptr<T> watch(object);
    manager.Release(object);
    object.reset();
    return watch.expired();
}

// Names are collected first, with the table locked, and released afterwards:
// a release may destroy the very resource whose name we walked past.
template <class T>
void CollectIn(ObjectManager<std::string, T> &manager, unsigned int level, bool all = false) {
    typedef typename ObjectManager<std::string, T>::ObjectMap Map;
    std::vector<std::string> names;
    const bool wasLocked = manager.objects.locked;
    manager.objects.locked = true;
    for (typename Map::const_iterator it = manager.objects.Begin(); it != manager.objects.End(); ++it) {
        // With level 3, a resource tagged 3 stays and one tagged 2 is collected.
        if (it->second && (all || it->second->levelTag != level)) names.push_back(it->second->name);
    }
    // Put back rather than cleared, so an outer walk keeps its lock. Release refuses a locked
    // table, so under such a lock the collected names stay stored.
    manager.objects.locked = wasLocked;
    // A name that has left the table since the walk gives an empty pointer, which Release reports
    // and skips.
    for (const std::string &name : names) manager.Release(manager.Get(name));
}

}  // namespace

ResourceManager::ResourceManager() {}

ResourceManager::~ResourceManager() {}

bool ResourceManager::CreateResource(boost::shared_ptr<Material> &out, Properties &props) {
    return CreateIn(materials, "material", "name", out, props);
}

bool ResourceManager::CreateResource(boost::shared_ptr<Model> &out, Properties &props) {
    return CreateIn(models, "model", "name", out, props);
}

bool ResourceManager::CreateResource(boost::shared_ptr<Texture> &out, Properties &props) {
    return CreateIn(textures, "texture", "filename", out, props);
}

bool ResourceManager::CreateResource(boost::shared_ptr<UIElement> &out, Properties &props) {
    bool made = CreateIn(widgets, "widget", "name", out, props);
    // Runs after the ledger charge; a namesake handed back is not initialised again.
    if (made) out->Initialize(props);
    return made;
}

bool ResourceManager::CreateResource(boost::shared_ptr<UIFontElement> &out, Properties &props) {
    return CreateIn(fonts, "font", "name", out, props);
}

bool ResourceManager::FreeMaterial(const std::string &name) { return FreeIn(materials, name); }

bool ResourceManager::FreeModel(const std::string &name) { return FreeIn(models, name); }

bool ResourceManager::FreeTexture(const std::string &name) { return FreeIn(textures, name); }

void ResourceManager::GarbageCollect(unsigned int level) {
    CollectIn(models, level);
    CollectIn(widgets, level);
    CollectIn(materials, level);
    CollectIn(fonts, level);
    CollectIn(textures, level);
}

void ResourceManager::ReleaseAll() {
    // The level 0 is ignored here, since all is true.
    CollectIn(models, 0, true);
    CollectIn(widgets, 0, true);
    CollectIn(materials, 0, true);
    CollectIn(fonts, 0, true);
    CollectIn(textures, 0, true);
}
