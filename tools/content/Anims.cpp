/*
 * Turns a text list of animations into the bytes of one .xan file, reading it line by line: an
 * anim line opens an animation, and the pos and turn lines after it add keys to that one. A bad
 * line stops the build through the cursor's Fail, so bytes are made from a fully checked list.
 */
#include "Builders.h"
#include "Geometry.h"
#include "formats/XanWriter.h"

namespace content {

Built BuildAnims(const SourceFile &source, const std::string &stem) {
    std::vector<formats::XanAnimation> anims;
    for (const SourceLine &line : source.Lines()) {
        Cursor c(source, line);
        const std::string word = c.Word("statement");
        if (word == "anim") {
            formats::XanAnimation anim;
            anim.name = c.Word("animation name");
            if (anim.name.size() > formats::kXanMaxName) c.Fail("animation name is longer than 255 bytes");
            for (const formats::XanAnimation &a : anims)
                if (a.name == anim.name) c.Fail("animation '" + anim.name + "' is named twice");
            anims.push_back(anim);
        } else if (word == "pos" || word == "turn") {
            if (anims.empty()) c.Fail(word + " comes before any anim line");
            formats::XanAnimation &anim = anims.back();
            const uint32_t frame = uint32_t(c.Integer("key frame", 0, 0x7FFFFFFF));
            const bool isPos = word == "pos";
            // Positions and turns keep separate timelines: after "pos 10", another pos needs frame
            // 11 or later, while a first turn may still sit at frame 0.
            const bool later = isPos ? (anim.pos.empty() || frame > anim.pos.back().frame)
                                     : (anim.rot.empty() || frame > anim.rot.back().frame);
            if (!later) c.Fail(word + " key frames must increase within an animation");
            // Declarators run left to right, so the three numbers are read in the order they are
            // written.
            const float a = c.Number(isPos ? "x" : "yaw"), b = c.Number(isPos ? "y" : "pitch"),
                        d = c.Number(isPos ? "z" : "roll");
            if (isPos) {
                anim.pos.push_back({frame, a, b, d});
            } else {
                const Rot r = Rot::FromDegrees(a, b, d);
                anim.rot.push_back({frame, r.x, r.y, r.z, r.w});
            }
        } else {
            c.Fail("unknown statement '" + word + "' (anim, pos or turn)");
        }
        c.End();
    }
    Built built;
    built.files.emplace_back(stem + ".xan", formats::XanFile(anims));
    return built;
}

}  // namespace content
