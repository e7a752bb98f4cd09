#pragma once
#include <string>

#include "code/game/level/TolvaneScene.h"

class TolvaneClient;

// One loaded level: the world scene with its rail, the sky scene, and their
// drawing from the client's camera.
class TolvaneGameLevel {
public:
    // Loads the world's map and animations; the sky waits for PostLoad.
    TolvaneGameLevel(const std::string &levelName, const std::string &skyName);

    // After the level script cached its materials: the sky gets the material
    // named skyName and, only when that exists, the "skydome" geometry; the
    // world gets the material named like the level, whose result is answered.
    bool PostLoad(const std::string &levelName, const std::string &skyName);
    // The world with the set of the camera's rail frame, then the sky from
    // the dome's centre, only where the world left the background showing;
    // neither while !worldVisible. The world's view and fog stay in force.
    // Needs the frame's default render state: depth test on, nearer or equal passing.
    void Draw(TolvaneClient &client, bool worldVisible);
    void Tick() {}
    void FrameBegin() {}
    void FrameEnd() {}

    TolvaneScene &GetScene() { return world; }
    const TolvaneScene &GetScene() const { return world; }
    SkyboxScene &GetSkybox() { return sky; }

    bool loaded;
    SkyboxScene sky;
    TolvaneScene world;
};
