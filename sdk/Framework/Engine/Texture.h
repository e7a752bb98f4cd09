#pragma once
#include <cstdint>
#include <string>

#include "Engine/ScriptLedger.h"
#include "System/SystemModuleGfx.h"

class Properties;
template <class Name, class T>
class ObjectManager;

// One 2-D GL texture loaded from one image file through the graphics
// module's cache. Made by the resource manager from a bag whose "filename"
// names the file, and kept under that name.
class Texture {
public:
    explicit Texture(Properties &props);
    virtual ~Texture();
    Texture(const Texture &) = delete;
    Texture &operator=(const Texture &) = delete;

    bool loaded = false;
    TextureInfo info;  // meaningful only while loaded
    std::string fileName;
    std::string name;  // the file name: the key its manager stores it under
    uint32_t levelTag = 0;
    // Its part of what the game holds for the scripts (see ResourceManager).
    ScriptLedger::Share ledgerShare;
    ObjectManager<std::string, Texture> *manager = nullptr;
};
