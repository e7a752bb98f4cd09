// Parses arbitrary bytes as a PVR file and decodes every compressed level.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Target/desktop/PvrTexture.h"
#include "Util/Log.h"

// Printing is off: every refused input would print a line.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    SetLogEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    PvrImage image;
    if (!PvrParse(data, size, image)) return 0;
    const uint32_t t = image.pixelType;
    const bool pvrtc = t == kPvrTypePvrtc2 || t == kPvrTypePvrtc4 || t == kPvrTypePvrtc2Mgl || t == kPvrTypePvrtc4Mgl;
    if (!pvrtc) return 0;
    const bool twoBit = t == kPvrTypePvrtc2 || t == kPvrTypePvrtc2Mgl;
    std::vector<uint8_t> rgba;
    for (const PvrLevel &l : image.levels) {
        if (size_t(l.width) * size_t(l.height) > (1u << 20)) continue;  // keep runs quick
        rgba.resize(size_t(l.width) * size_t(l.height) * 4);
        PvrtcDecode(l.data, l.size, l.width, l.height, twoBit, rgba.data());
    }
    return 0;
}
