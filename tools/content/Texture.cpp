/*
 * Builds a texture source into one .pvr file. The statements are parsed first, in whatever order
 * they come, and only then is the PNG decoded into 32-bit texels. Each level is packed into the
 * chosen pixel format; with mips on, smaller levels are averaged from the unpacked texels until
 * both sides are 1. The levels go into the file largest first.
 */
#include <png.h>

#include <cstring>

#include "Builders.h"
#include "formats/PvrWriter.h"

namespace content {

namespace {

struct Format {
    const char *name;
    uint32_t pixelType;
};

// The first entry is the format of a source without a format line. A new entry also needs a case
// in PvrUncompressedLevel, which returns no bytes for a type it doesn't know.
const Format kFormats[] = {
    {"rgba8888", formats::kPvrRgba8888}, {"rgb888", formats::kPvrRgb888},     {"rgb565", formats::kPvrRgb565},
    {"rgba4444", formats::kPvrRgba4444}, {"rgba5551", formats::kPvrRgba5551},
};

// Texels packed r in the top byte, rows top first.
std::vector<uint32_t> ReadPng(const Cursor &cursor, const std::string &path, int &width, int &height) {
    png_image image;
    // libpng's simplified API needs the structure zeroed and its version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        cursor.Fail("cannot read the PNG image " + path + ": " + image.message);
    // Asking for RGBA makes libpng convert whatever the file holds to four 8-bit channels, and
    // PNG_IMAGE_SIZE below depends on it.
    image.format = PNG_FORMAT_RGBA;
    // Checked before the buffer is allocated, which bounds it to 4096 x 4096 x 4 bytes, or 64 MiB.
    if (image.width == 0 || image.height == 0 || image.width > 4096 || image.height > 4096) {
        // Freed by hand because Fail throws and png_image has no destructor.
        png_image_free(&image);
        cursor.Fail("PNG image " + path + " is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                    ": sides must be 1 to 4096");
    }
    std::vector<uint8_t> rgba(size_t(PNG_IMAGE_SIZE(image)));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        const std::string message = image.message;
        png_image_free(&image);
        cursor.Fail("cannot read the PNG image " + path + ": " + message);
    }
    width = int(image.width);
    height = int(image.height);
    std::vector<uint32_t> texels(size_t(width) * size_t(height));
    for (size_t i = 0; i < texels.size(); ++i) {
        const uint8_t *p = &rgba[i * 4];
        // Opaque red, bytes FF 00 00 FF, becomes 0xFF0000FF.
        texels[i] = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }
    return texels;
}

// The next level down: each texel the rounded mean of the 2 x 2 (or 2 x 1)
// texels above it.
std::vector<uint32_t> HalfSize(const std::vector<uint32_t> &texels, int width, int height, int &outW, int &outH) {
    // An odd side rounds down: 5 texels give 2, made from columns 0 to 3. A side of 1 stays 1.
    outW = width > 1 ? width / 2 : 1;
    outH = height > 1 ? height / 2 : 1;
    std::vector<uint32_t> out(size_t(outW) * size_t(outH));
    for (int y = 0; y < outH; ++y) {
        for (int x = 0; x < outW; ++x) {
            uint32_t sum[4] = {0, 0, 0, 0};
            int count = 0;
            // A side that is already 1 has no second row or column to read, so it gives one sample
            // instead of two.
            for (int dy = 0; dy < (height > 1 ? 2 : 1); ++dy) {
                for (int dx = 0; dx < (width > 1 ? 2 : 1); ++dx) {
                    const uint32_t t = texels[size_t(2 * y + dy) * size_t(width) + size_t(2 * x + dx)];
                    for (int c = 0; c < 4; ++c) sum[c] += (t >> (24 - 8 * c)) & 0xFF;
                    ++count;
                }
            }
            uint32_t t = 0;
            // Adding half the count rounds to the nearest value: a sum of 10 over 4 texels gives
            // 12 / 4 = 3. The largest sum, 1020, gives 255, so no channel spills into the next.
            for (int c = 0; c < 4; ++c) t |= ((sum[c] + uint32_t(count) / 2) / uint32_t(count)) << (24 - 8 * c);
            out[size_t(y) * size_t(outW) + size_t(x)] = t;
        }
    }
    return out;
}

}  // namespace

Built BuildTexture(const SourceFile &source, const std::string &stem) {
    std::string image;
    int imageLine = 0;
    const Format *format = &kFormats[0];
    bool mips = false;
    for (const SourceLine &line : source.Lines()) {
        Cursor c(source, line);
        const std::string word = c.Word("statement");
        if (word == "image") {
            // An empty path means no image line yet. The format and mips lines may repeat, and the
            // last one counts.
            if (!image.empty()) c.Fail("a texture has one image");
            image = source.Resolve(c.Word("PNG file"));
            imageLine = line.number;
        } else if (word == "format") {
            const std::string name = c.Word("format");
            // Cleared so that a name missing from the table shows as null after the search.
            format = nullptr;
            for (const Format &f : kFormats)
                if (name == f.name) format = &f;
            if (!format) c.Fail("unknown format '" + name + "' (rgba8888, rgb888, rgb565, rgba4444 or rgba5551)");
        } else if (word == "mips") {
            const std::string value = c.Word("on or off");
            if (value != "on" && value != "off") c.Fail("mips takes on or off, not '" + value + "'");
            mips = value == "on";
        } else {
            c.Fail("unknown statement '" + word + "' (image, format or mips)");
        }
        c.End();
    }
    if (image.empty()) throw BuildError(source.Path(), 0, "no image line");

    const SourceLine *line = nullptr;
    // A non-empty image means its line was recorded, so the search finds it and the pointer is
    // set. PNG errors then point at the image statement.
    for (const SourceLine &l : source.Lines())
        if (l.number == imageLine) line = &l;
    Cursor at(source, *line);
    int width = 0, height = 0;
    std::vector<uint32_t> texels = ReadPng(at, image, width, height);
    // The loop below shrinks width and height, while the file header needs the size of the largest
    // level.
    const int baseWidth = width, baseHeight = height;
    std::vector<formats::Bytes> levels;
    levels.push_back(formats::PvrUncompressedLevel(format->pixelType, width, height, texels));
    // An 8 x 2 image goes on to 4 x 1, 2 x 1 and 1 x 1, four levels in all.
    while (mips && (width > 1 || height > 1)) {
        int w = 0, h = 0;
        // Each level comes from the 8-bit texels of the one above, not from packed data, so the
        // format's lost bits don't add up.
        texels = HalfSize(texels, width, height, w, h);
        width = w;
        height = h;
        levels.push_back(formats::PvrUncompressedLevel(format->pixelType, width, height, texels));
    }
    Built built;
    built.files.emplace_back(stem + ".pvr", formats::PvrFile(format->pixelType, baseWidth, baseHeight, levels));
    built.inputs.push_back(image);
    return built;
}

}  // namespace content
