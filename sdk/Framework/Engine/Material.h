#pragma once
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/ScriptLedger.h"

class Properties;
class Texture;
template <class Name, class T>
class ObjectManager;

// The render state of one kind of surface. Every draw follows one protocol:
// set the vertex streams, Begin, SetCombinerOperations, one glDrawElements of
// triangles with 16-bit indices, End; End undoes the texture units, the
// material's own state and the streams that were set.
class Material {
public:
    explicit Material(Properties &props);

    virtual void RestoreStateSettings();
    virtual void RestoreStreamSettings();
    virtual ~Material();
    virtual void Begin();
    virtual void SetCombinerOperations();
    virtual void End();
    // Stores a loaded texture in slot 0 or 1; answers whether texture is non-empty.
    virtual bool AddTexture(int slot, boost::shared_ptr<Texture> texture);
    virtual bool TextureIsValid(int slot);
    virtual bool IsValid() const { return true; }

    // Client arrays, remembered so End disables exactly these.
    void SetVertexStream(int size, unsigned int type, int stride, const void *pointer);
    // unit: GL_TEXTURE0 or GL_TEXTURE1. A slot shows only when its unit's stream is set.
    void SetTextureStream(unsigned int unit, int size, unsigned int type, int stride, const void *pointer);
    void SetColorStream(int size, unsigned int type, int stride, const void *pointer);
    void SetNormalStream(int size, unsigned int type, int stride, const void *pointer);

    bool blended = false;
    std::vector<boost::shared_ptr<Texture>> textures;  // two slots, one per texture unit
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool twoSided = false;
    bool vertexStreamSet = false;
    bool textureStreamSet[2] = {false, false};
    bool colorStreamSet = false;
    bool normalStreamSet = false;
    std::string name;
    uint32_t levelTag = 0;
    // Its part of what the game holds for the scripts (see ResourceManager).
    ScriptLedger::Share ledgerShare;
    ObjectManager<std::string, Material> *manager = nullptr;
};
