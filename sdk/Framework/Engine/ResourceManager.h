#pragma once
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <string>

#include "Engine/ObjectManager.h"

class Material;
class Model;
class Texture;
class UIElement;
class UIFontElement;

// A module's named materials, models, textures, widgets and fonts. Each is
// made by class name from a property bag and kept under its own name (a
// texture under its file name); asking again for a stored name hands back
// the stored one. Every resource carries a level tag written by whoever
// caches it; GarbageCollect drops those of other tags at a level change.
class ResourceManager {
public:
    ResourceManager();
    ~ResourceManager();
    ResourceManager(const ResourceManager &) = delete;
    ResourceManager &operator=(const ResourceManager &) = delete;

    // True exactly when a new resource was made (its class is noted in
    // MadeRecord). A stored resource of the same name is handed back
    // untouched (false); on failure out is empty.
    bool CreateResource(boost::shared_ptr<Material> &out, Properties &props);
    bool CreateResource(boost::shared_ptr<Model> &out, Properties &props);
    bool CreateResource(boost::shared_ptr<Texture> &out, Properties &props);
    // A new widget is initialised with the same bag before this returns.
    bool CreateResource(boost::shared_ptr<UIElement> &out, Properties &props);
    bool CreateResource(boost::shared_ptr<UIFontElement> &out, Properties &props);

    // out = the resource stored under name, or empty; true when found.
    template <class T>
    bool GetResource(const std::string &name, boost::shared_ptr<T> &out) const {
        out = ManagerOf(static_cast<T *>(nullptr)).Get(name);
        return bool(out);
    }
    template <class T>
    bool GetResource(const std::string &name, boost::weak_ptr<T> &out) const {
        boost::shared_ptr<T> found = ManagerOf(static_cast<T *>(nullptr)).Get(name);
        out = found;
        return bool(found);
    }

    // Releases the resource of that name from the store. True only when it
    // no longer exists afterwards; false when someone else still holds it
    // (it has left the store all the same) or when nothing was stored.
    bool FreeMaterial(const std::string &name);
    bool FreeModel(const std::string &name);
    bool FreeTexture(const std::string &name);

    // Releases every resource, of all five kinds, whose level tag is not level.
    void GarbageCollect(unsigned int level);
    // Releases every resource, whatever its tag.
    void ReleaseAll();

    ObjectManager<std::string, Material> materials;
    ObjectManager<std::string, Model> models;
    ObjectManager<std::string, Texture> textures;
    ObjectManager<std::string, UIElement> widgets;
    ObjectManager<std::string, UIFontElement> fonts;

private:
    const ObjectManager<std::string, Material> &ManagerOf(Material *) const { return materials; }
    const ObjectManager<std::string, Model> &ManagerOf(Model *) const { return models; }
    const ObjectManager<std::string, Texture> &ManagerOf(Texture *) const { return textures; }
    const ObjectManager<std::string, UIElement> &ManagerOf(UIElement *) const { return widgets; }
    const ObjectManager<std::string, UIFontElement> &ManagerOf(UIFontElement *) const { return fonts; }
};
