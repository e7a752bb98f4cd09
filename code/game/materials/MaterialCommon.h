#pragma once
#include <cstdint>
#include <string>

#include "Engine/Event.h"
#include "Engine/Properties.h"

class Material;

// Pieces the game's material kinds share: texture look-up by name, the named
// blend factors, the frame-tick subscription, the sine pulse and the texture
// scrolling.
namespace materials {

// Puts the stored texture of that name (the active module's) into the slot;
// a name that is not stored or not loaded leaves the slot as it was.
void AddTextureByName(Material &material, int slot, const std::string &name);

// The GL blend factor of a name ("ONE", "SRC_ALPHA", ...); false when the
// name is not one of them. Case counts.
bool BlendFactorByName(const std::string &name, unsigned int &factor);
// Reads key as a factor name into factor; an unknown name prints a line and
// keeps factor.
void ReadBlendFactor(const Properties &props, const char *key, unsigned int &factor);

// Subscribes handler to the game's "FrameTick"; nothing without a game module.
void SubscribeFrameTick(EventClient<Properties> &client, EventClient<Properties>::Handler handler);

// sin((4 x tickCount) mod 180 degrees): 0 up to sin 88 degrees and back in 45 ticks.
float SinePulse(uint32_t tickCount);

// The texture offset after tickCount ticks at speed texture widths per
// second: the position within a whole-tick period of 30 / speed ticks.
float ScrollOffset(uint32_t tickCount, float speed);
// One tick of both axes of a layer; an axis whose speed is 0 stays put.
void ScrollStep(uint32_t tickCount, float speedX, float speedY, float &offsetX, float &offsetY);

// Pushes a copy of unit's texture matrix translated by (x, y); Pop undoes it.
void PushTextureScroll(unsigned int unit, float x, float y);
void PopTextureScroll(unsigned int unit);

// The texture environment setting (name, value) on the active unit.
void TexEnv(unsigned int name, unsigned int value);
// Unit 1 multiplies what unit 0 made by its own texel.
void ModulatePreviousOnUnit1();
// The RGB scale of the active unit's combiner: 1, 2 or 4.
void TexEnvRgbScale(float scale);

}  // namespace materials
