#include "Engine/Texture.h"

#include "Engine/Properties.h"

Texture::Texture(Properties &props) {
    props.Get<std::string>("filename", fileName);
    name = fileName;
    if (gGfx) loaded = gGfx->LoadTexture2D(fileName, info);
    if (!loaded) info = TextureInfo();
}

// The cache counts its holders: only a texture that took a hold gives one back.
Texture::~Texture() {
    if (loaded && gGfx) gGfx->UnloadTexture2D(fileName);
}
