#include "code/game/level/TolvaneGameLevel.h"

#include <GLES/gl.h>

#include "System/SystemModuleGfx.h"
#include "code/game/level/TolvaneClient.h"

TolvaneGameLevel::TolvaneGameLevel(const std::string &levelName, const std::string &) : loaded(false) {
    loaded = world.Load(levelName);
}

bool TolvaneGameLevel::PostLoad(const std::string &levelName, const std::string &skyName) {
    if (!skyName.empty() && sky.LoadMaterial(skyName)) sky.Load("skydome");
    return world.PostLoad(levelName);
}

void TolvaneGameLevel::Draw(TolvaneClient &client, bool worldVisible) {
    const TolvaneCamera &camera = client.GetRailCamera();
    Camera worldView = camera;
    Camera skyView = camera;
    if (gGfx) skyView.SetAspect(float(gGfx->GetDisplayWidth()) / float(gGfx->GetDisplayHeight()));
    // The dome is centred on the origin: look the camera's way from there.
    skyView.Translate(Vector3(0.0f, 0.0f, 0.0f) - skyView.Position());

    // The world first, so the sky costs only the background it shows through:
    // an enclosed hall hides it entirely.
    SetupView(worldView);
    if (!worldVisible) return;
    // The hall overlaps itself; its depth first lets the costly textured pass
    // shade each pixel once. Equal depths pass, so the last face drawn at a
    // depth still wins, as in a single pass.
    glDepthFunc(GL_LEQUAL);
    world.DrawDepth(camera.railPosition);
    world.Draw(camera.railPosition);
    if (sky.indexSets.empty()) return;
    // A dome hidden in the fog of the frame's clear colour would repaint
    // the background as it is.
    GLfloat clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    if (sky.CanShow(skyView, clear)) {
        // Pinned to the far plane and tested against what the world wrote, the
        // dome fills exactly the pixels it showed in when it was drawn first.
        SetupView(skyView);
        glDepthMask(GL_FALSE);
        glDepthRangef(1.0f, 1.0f);
        glDepthFunc(GL_LEQUAL);
        sky.Draw(0.0f);
        glDepthRangef(0.0f, 1.0f);
        glDepthMask(GL_TRUE);
    }

    // The objects drawn next use the world's view and fog.
    SetupView(worldView);
    world.ApplyFog();
}
