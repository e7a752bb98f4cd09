#pragma once
#include "Game/GameObject.h"

// A decorative model: loops "idle" and plays, pauses and resumes other
// animations on the script's word. No health, no collision. A sprite with
// its billboard flag set is drawn turned toward the camera.
class AmbientModel : public GameObject {
public:
    explicit AmbientModel(Properties &props);
    ~AmbientModel() override {}

    void OnDraw() override;
    // The base advances the animation; nothing else happens per tick.
    void OnFrameTick() override {}

    void MSG_PlayAnim(Properties &payload);
    void MSG_PauseAnim(Properties &payload) { modelController.PauseAnim(); }
    void MSG_UnpauseAnim(Properties &payload) { modelController.UnpauseAnim(); }
};

// Gives the object's model controller the cached model its "modelname"
// (required) names, if the active module has one.
void UseCachedModel(GameObject &object);
// The object's translation, rotation and scale on the current matrix.
void MultiplyObjectTransform(const ObjectTransform &transform);
// "PlayAnim" {"anim" (required), "loop", "speed"}: nothing plays without "anim".
void PlayAnimFromPayload(ModelController &controller, Properties &payload);
// Draws the object's model at its position, rotation and scale.
void DrawModelAtTransform(GameObject &object);
