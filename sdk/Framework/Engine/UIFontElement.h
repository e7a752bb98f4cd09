#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/ScriptLedger.h"

class Properties;
template <class Name, class T>
class ObjectManager;

// One glyph's advance: the quad starts leading units right of the pen, the
// pen moves on by all three, the cell is the sum of their absolute values.
struct tagFontCharWidth {
    int32_t leading;
    int32_t body;
    int32_t trailing;
};

// The tables of one ".tvfnt" file, as read and checked.
struct FontFileData {
    char tag[8] = {0};
    int32_t firstChar = 0;
    int32_t lastChar = 0;
    int32_t lineHeight = 0;
    int32_t reserved = 0;
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    int32_t bitsPerPixel = 0;
    std::vector<tagFontCharWidth> widths;
    std::vector<uint8_t> image;
    std::vector<uint16_t> origins;  // x, y per glyph
};

enum FontParseResult {
    kFontParseOk,
    kFontParseBadTag,     // fewer than 8 bytes, or not "TVFT0002"
    kFontParseBadHeader,  // counts, sizes or depth no font can have
    kFontParseTruncated,  // the tables run past the end of the file
};

// Checks every count and size against the bytes there are before anything
// is allocated, so a hostile header can neither overflow nor over-allocate.
FontParseResult ParseFontFile(const uint8_t *bytes, size_t size, FontFileData &out);

// A bitmap font, kept by name in a module's resource manager: a range of
// one-byte codes, three widths per glyph and one alpha texture.
class UIFontElement {
public:
    static constexpr size_t kHeaderSize = 36;

    explicit UIFontElement(Properties &props);
    ~UIFontElement();
    UIFontElement(const UIFontElement &) = delete;
    UIFontElement &operator=(const UIFontElement &) = delete;

    // Reads the file at path straight from the file system (never from the
    // archives), through the resource folder's guard, and makes the texture
    // and glyph rectangles.
    void Load(const std::string &path);
    // Fonts are never written back.
    void Save(const std::string &path) {}

    // Only a font whose file read completely has a texture and glyph tables.
    bool IsLoaded() const { return loaded; }
    int FirstChar() const { return data.firstChar; }
    int LastChar() const { return data.lastChar; }
    int LineHeight() const { return data.lineHeight; }
    int GlyphCount() const { return glyphCount; }
    // Glyph of a code, or null outside the range or when not loaded.
    const tagFontCharWidth *Width(int code) const;
    // Four floats u0, v0, u1, v1 of a code, or null as above.
    const float *Rect(int code) const;
    unsigned int Texture() const { return texture; }

    // The value of "name"; the key the store keeps it under.
    std::string name;
    // Written by the code that caches the font; read by the store's level clean-up.
    unsigned int levelTag;
    // Its part of what the game holds for the scripts (see ResourceManager).
    ScriptLedger::Share ledgerShare;
    // The manager that stores the font, or null.
    ObjectManager<std::string, UIFontElement> *manager;

private:
    int glyphCount = 0;
    FontFileData data;
    std::vector<float> rects;
    unsigned int texture = 0;
    size_t textureBytes = 0;  // the driver's copy, counted against the memory ceiling
    bool loaded = false;
};
