/*
 * Reads a font description and has MakeFont render a range of character codes from one TrueType
 * file at a given pixel size, but only once all lines are read and the required ones are present.
 */
#include "Builders.h"
#include "FontMaker.h"

namespace content {

Built BuildFont(const SourceFile &source, const std::string &stem) {
    std::string truetype;
    // 0 means no pixels line yet, which works because accepted sizes start at 4.
    int pixels = 0;
    // Printable ASCII, unless a codes line changes it.
    int first = 32, last = 126;
    int fontLine = 0;
    for (const SourceLine &line : source.Lines()) {
        Cursor c(source, line);
        const std::string word = c.Word("statement");
        if (word == "truetype") {
            if (!truetype.empty()) c.Fail("a font has one TrueType file");
            truetype = source.Resolve(c.Word("TrueType file"));
            fontLine = line.number;
        } else if (word == "pixels") {
            pixels = int(c.Integer("pixel size", 4, 256));
        } else if (word == "codes") {
            first = int(c.Integer("first code", 0, 127));
            // With first as the lower bound, the range holds at least one code.
            last = int(c.Integer("last code", first, 127));
        } else {
            c.Fail("unknown statement '" + word + "' (truetype, pixels or codes)");
        }
        c.End();
    }
    if (truetype.empty()) throw BuildError(source.Path(), 0, "no truetype line");
    if (pixels == 0) throw BuildError(source.Path(), 0, "no pixels line");

    formats::FontImage font;
    std::string error;
    if (!MakeFont(truetype, pixels, first, last, font, error)) throw BuildError(source.Path(), fontLine, error);
    Built built;
    built.files.emplace_back(stem + ".tvfnt", formats::FontFile(font));
    built.inputs.push_back(truetype);
    return built;
}

}  // namespace content
