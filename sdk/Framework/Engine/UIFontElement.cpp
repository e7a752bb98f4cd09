#include "Engine/UIFontElement.h"

#include <GLES/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Engine/Properties.h"
#include "System/SystemModuleFile.h"
#include "System/SystemModuleGfx.h"
#include "Util/Log.h"
#include "Util/MemoryCeiling.h"
#include "xo/xoFileSystem.h"

namespace {

const char kFontTag[8] = {'T', 'V', 'F', 'T', '0', '0', '0', '2'};

int32_t ReadI32(const uint8_t *p) {
    return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}

}  // namespace

FontParseResult ParseFontFile(const uint8_t *bytes, size_t size, FontFileData &out) {
    out = FontFileData();
    if (size < sizeof(kFontTag)) {
        if (size) std::memcpy(out.tag, bytes, size);
        return kFontParseBadTag;
    }
    std::memcpy(out.tag, bytes, sizeof(kFontTag));
    if (std::memcmp(out.tag, kFontTag, sizeof(kFontTag)) != 0) return kFontParseBadTag;
    if (size < UIFontElement::kHeaderSize) return kFontParseTruncated;
    out.firstChar = ReadI32(bytes + 8);
    out.lastChar = ReadI32(bytes + 12);
    out.lineHeight = ReadI32(bytes + 16);
    out.reserved = ReadI32(bytes + 20);
    out.imageWidth = ReadI32(bytes + 24);
    out.imageHeight = ReadI32(bytes + 28);
    out.bitsPerPixel = ReadI32(bytes + 32);

    // Texels are uploaded one alpha byte each, so only 8-bit images make sense.
    if (out.bitsPerPixel != 8 || out.imageWidth <= 0 || out.imageHeight <= 0) return kFontParseBadHeader;
    const int64_t glyphs = int64_t(out.lastChar) - int64_t(out.firstChar) + 1;
    if (glyphs <= 0) return kFontParseBadHeader;

    const uint64_t image = uint64_t(out.imageWidth) * uint64_t(out.imageHeight);
    const uint64_t available = size - UIFontElement::kHeaderSize;
    // Each glyph needs 16 bytes (widths and origin); check before multiplying the image in.
    if (uint64_t(glyphs) > available / 16 || image > available - uint64_t(glyphs) * 16) return kFontParseTruncated;

    const size_t n = size_t(glyphs);
    const uint8_t *p = bytes + UIFontElement::kHeaderSize;
    out.widths.resize(n);
    for (size_t i = 0; i < n; ++i, p += 12) {
        out.widths[i].leading = ReadI32(p);
        out.widths[i].body = ReadI32(p + 4);
        out.widths[i].trailing = ReadI32(p + 8);
    }
    out.image.assign(p, p + image);
    p += image;
    out.origins.resize(n * 2);
    for (size_t i = 0; i < n * 2; ++i, p += 2) out.origins[i] = uint16_t(p[0] | (p[1] << 8));
    return kFontParseOk;
}

UIFontElement::UIFontElement(Properties &props) : levelTag(0), manager(nullptr) {
    props.Get<std::string>("name", name);
    std::string fileName;
    props.Get<std::string>("filename", fileName);
    std::string path = gFile ? gFile->GetBasePath() : std::string();
    Load(path + fileName);
}

UIFontElement::~UIFontElement() {
    if (!texture) return;
    glDeleteTextures(1, &texture);
    MemoryCeiling::Note(-(long long)textureBytes);
    // GL dropped the name from every unit; the graphics module's record must too,
    // or a new texture that reuses the name would never be bound.
    if (gGfx) {
        for (unsigned int unit = 0; unit < 2; ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            gGfx->BindTexture2D(unit, 0);
        }
        glActiveTexture(GL_TEXTURE0);
    }
}

void UIFontElement::Load(const std::string &path) {
    // Through the resource folder's guard. A path inside the resource folder
    // is checked against that folder; any other against its own folder.
    std::string folder = gFile ? gFile->GetBasePath() : std::string();
    std::string name;
    if (!folder.empty() && path.compare(0, folder.size(), folder) == 0) {
        name = path.substr(folder.size());
    } else {
        const size_t slash = path.find_last_of('/');
        folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
        name = slash == std::string::npos ? path : path.substr(slash + 1);
    }
    int length = 0;
    FILE *file = vesk::OpenContentFile(folder.c_str(), name.c_str(), "UIFontElement::Load", &length);
    if (!file) return;
    const std::string printable = vesk::PrintableText(path.c_str(), path.size());
    // Refused before it is read: a font is read whole, then uploaded whole.
    if (!MemoryCeiling::Admit(size_t(length))) {
        fclose(file);
        LogPrintf("ERROR: font '%s' is %d bytes, more than the game's memory ceiling of %zu MB leaves room for (%zu MB "
                  "held); its text is not drawn\n",
                  printable.c_str(), length, MemoryCeiling::Ceiling() >> 20, MemoryCeiling::Held() >> 20);
        return;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    const bool whole = fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    fclose(file);
    if (!whole) bytes.clear();

    if (bytes.empty()) {
        LogPrintf("ERROR: font '%s' is empty or cannot be read; its text is not drawn\n", printable.c_str());
        data = FontFileData();
        return;
    }
    FontParseResult result = ParseFontFile(bytes.data(), bytes.size(), data);
    // The tables hold what is needed from here on.
    std::vector<uint8_t>().swap(bytes);
    if (result == kFontParseBadTag) {
        // The tag is whatever the file begins with: printed as text only.
        LogPrintf("ERROR: font '%s' is not a font this game reads (it begins '%s'); its text is not drawn\n",
                  printable.c_str(), vesk::PrintableText(data.tag, strnlen(data.tag, sizeof data.tag)).c_str());
        data = FontFileData();
        return;
    }
    // Wider or taller than the driver's largest texture: no glyph could be drawn.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (result == kFontParseOk && maxSize > 0 && (data.imageWidth > maxSize || data.imageHeight > maxSize))
        result = kFontParseBadHeader;
    if (result != kFontParseOk) {
        LogPrintf("ERROR: font '%s' is damaged; its text is not drawn\n", printable.c_str());
        data = FontFileData();
        return;
    }
    glyphCount = int(data.widths.size());

    glActiveTexture(GL_TEXTURE0);
    glGenTextures(1, &texture);
    if (gGfx)
        gGfx->BindTexture2D(0, texture);
    else
        glBindTexture(GL_TEXTURE_2D, texture);
    // Rows are imageWidth bytes with no padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, data.imageWidth, data.imageHeight, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                 data.image.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The driver holds the image from here: it is counted as the game's,
    // and the game's own copy goes.
    textureBytes = data.image.size();
    MemoryCeiling::Note((long long)textureBytes);
    std::vector<uint8_t>().swap(data.image);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (gGfx)
        gGfx->BindTexture2D(0, 0);
    else
        glBindTexture(GL_TEXTURE_2D, 0);

    const float invW = 1.0f / float(data.imageWidth);
    const float invH = 1.0f / float(data.imageHeight);
    const float h = float(data.lineHeight);
    rects.resize(size_t(glyphCount) * 4);
    for (int i = 0; i < glyphCount; ++i) {
        const tagFontCharWidth &cw = data.widths[size_t(i)];
        // Absolute values in float: a hostile INT_MIN has no int magnitude.
        const float w = std::fabs(float(cw.leading)) + std::fabs(float(cw.body)) + std::fabs(float(cw.trailing));
        const float x = float(data.origins[size_t(i) * 2]);
        const float y = float(data.origins[size_t(i) * 2 + 1]);
        float *r = &rects[size_t(i) * 4];
        r[0] = x * invW;
        r[1] = y * invH;
        r[2] = w * invW + x * invW;
        r[3] = h * invH + y * invH;
    }
    loaded = true;
}

const tagFontCharWidth *UIFontElement::Width(int code) const {
    if (!loaded || code < data.firstChar || code > data.lastChar) return nullptr;
    return &data.widths[size_t(int64_t(code) - data.firstChar)];
}

const float *UIFontElement::Rect(int code) const {
    if (!loaded || code < data.firstChar || code > data.lastChar) return nullptr;
    return &rects[size_t(int64_t(code) - data.firstChar) * 4];
}
