#include "Engine/VertexFormats.h"

namespace {
// Truncates toward zero and keeps the low 16 bits; values far out of range
// are clamped first so the conversion itself stays defined.
short ToFixed127(float value) {
    float scaled = value * 127.0f;
    if (!(scaled == scaled)) return 0;
    if (scaled > 2147483520.0f) scaled = 2147483520.0f;
    if (scaled < -2147483648.0f) scaled = -2147483648.0f;
    return short(static_cast<unsigned short>(static_cast<unsigned int>(static_cast<int>(scaled)) & 0xFFFFu));
}
}  // namespace

VertexPos16Clr::VertexPos16Clr(float x_, float y_, float z_, unsigned int color_)
    : x(ToFixed127(x_)), y(ToFixed127(y_)), z(ToFixed127(z_)) {
    std::memcpy(color, &color_, 4);
}
