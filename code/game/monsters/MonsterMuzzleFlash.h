#pragma once
#include <string>

#include "Engine/GameTimer.h"
#include "Engine/ModelController.h"
#include "Engine/Properties.h"

class MaterialDOT3;

// A monster's flash after a shot: a separate flash model drawn in the
// monster's own frame while lit, and the monster's model drawn brighter.
// Only classes that link their model's material ever show it.
class MonsterMuzzleFlash {
public:
    MonsterMuzzleFlash() : material(nullptr), lit(false) {}

    // The cached model named by "modelname" followed by "_flash", if any.
    void SetFlashModel(Properties &props);
    void SetFlashModel(const std::string &modelName);
    // The owner's model material, when it is one that can brighten.
    void LinkModelMaterial(ModelController &owner);

    // A start while lit only extends the flash by its first duration; the
    // spread shows nothing.
    void Start(float duration, float spread);
    void Tick();
    void ForceStop();
    void ApplyMonsterMaterialChanges();
    bool ShouldDraw() const;
    // Draws in whatever frame the caller has set up.
    void DrawMonsterSpace();

    bool IsLit() const { return lit; }

    MaterialDOT3 *material;
    ModelController flashController;
    GameTimer flashTimer;
    bool lit;
};
