#pragma once
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include "Engine/ScriptLedger.h"
#include "Math/Vector3.h"

class Material;
class Properties;
template <class Name, class T>
class ObjectManager;

// A drawable resource: a named object owning any number of materials by
// index and drawing itself with the active one. Models are shared by every
// object that names them; each object's ModelController re-applies its own
// animation and frame before it asks or draws.
class Model {
public:
    // Materials from "material" (slot 0) and "material0".."material9".
    explicit Model(Properties &props);
    virtual ~Model();
    Model(const Model &) = delete;
    Model &operator=(const Model &) = delete;

    // Animation name -> vertex-animation file name; the first file added
    // under a name stays. A kind without animations keeps these defaults:
    // nothing is added, no name is known, there are no frames.
    virtual void AddAnimation(const std::string &name, const std::string &fileName) {}
    virtual bool SetAnimation(const std::string &name) { return false; }
    virtual bool HasAnimation(const std::string &name) { return false; }
    virtual void SetAnimationFrame(float frame) {}
    virtual unsigned int GetAnimationCount() { return 0; }
    virtual unsigned int GetFrameCount() { return 0; }
    // A negative index does nothing; an index past the end grows the list.
    virtual void SetMaterial(boost::shared_ptr<Material> material, int index);
    // Empty when index is negative or past the end.
    virtual boost::shared_ptr<Material> GetMaterial(int index);
    virtual boost::shared_ptr<Material> GetMaterial();
    // Ignored unless index is in range and its slot holds a material.
    virtual void SetActiveMaterial(int index);
    virtual bool IsValid() const;
    // Draws with the active material under the caller's matrices; the base draws nothing.
    virtual void Draw() {}
    // The box, in the units it is drawn in, that holds the frame it would
    // draw now; false when the kind does not know it (the base) or has no
    // frame to draw.
    virtual bool GetBounds(Vector3 &mins, Vector3 &maxs) const { return false; }
    // The bytes of geometry and animation it holds.
    virtual size_t HeldBytes() const { return 0; }

    std::string name;
    unsigned int levelTag;
    // Its part of what the game holds for the scripts (see ResourceManager).
    ScriptLedger::Share ledgerShare;
    ObjectManager<std::string, Model> *manager;

protected:
    std::vector<boost::shared_ptr<Material> > materials;
    int activeMaterial;
    unsigned int currentFrame;
};

// Whether a box (mins, maxs) drawn under the current model-view matrix and a
// perspective projection comes so near the eye that the near plane may cut
// what it holds: it reaches within the near plane's corners' distance of the
// eye. Cut open, a model shows its inside as slivers and lines across the
// screen. False under a projection without perspective (the 2-D passes).
bool BoxReachesNearPlane(const Vector3 &mins, const Vector3 &maxs);
