/*
 * Holds a level's world and sky dome, and draws the sky first so that the world lands over it.
 */
#include "code/game/TolvaneGameLevel.h"

#include <GLES/gl.h>

#include "System/SystemModuleGfx.h"
#include "code/game/TolvaneClient.h"

TolvaneGameLevel::TolvaneGameLevel(const std::string &levelName, const std::string &) : loaded(false) {
    loaded = world.Load(levelName);
}

// Runs again when the same level is reloaded, though the constructor does not.
bool TolvaneGameLevel::PostLoad(const std::string &levelName, const std::string &skyName) {
    if (!skyName.empty() && sky.LoadMaterial(skyName)) sky.Load("skydome");
    return world.PostLoad(levelName);
}

void TolvaneGameLevel::Draw(TolvaneClient &client, bool worldVisible) {
    const TolvaneCamera &camera = client.GetRailCamera();
    Camera worldView = camera;
    Camera skyView = camera;
    // The casts keep the fraction: 960 by 640 gives 1.5, not 1.
    if (gGfx) skyView.SetAspect(float(gGfx->GetDisplayWidth()) / float(gGfx->GetDisplayHeight()));
    // The dome is centred on the origin: look the camera's way from there.
    skyView.Translate(Vector3(0.0f, 0.0f, 0.0f) - skyView.Position());

    SetupView(skyView);
    // The dome leaves no depth behind, or it could hide world geometry farther from the camera.
    glDepthMask(GL_FALSE);
    if (worldVisible) sky.Draw(0.0f);
    glDepthMask(GL_TRUE);

    SetupView(worldView);
    if (worldVisible) world.Draw(camera.railPosition);
}
