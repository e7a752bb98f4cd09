#pragma once
#include <string>
#include <vector>

#include "Source.h"
#include "formats/Bytes.h"

namespace content {

// What building one source gave: the files to write (name in the output
// folder, bytes) and the files it read besides the source itself.
struct Built {
    std::vector<std::pair<std::string, formats::Bytes>> files;
    std::vector<std::string> inputs;
};

// The builders of each kind of source; each throws BuildError on a bad source.
Built BuildTexture(const SourceFile &source, const std::string &stem);
Built BuildLevel(const SourceFile &source, const std::string &stem);
Built BuildAnims(const SourceFile &source, const std::string &stem);
Built BuildFigure(const SourceFile &source, const std::string &stem);

// The names a figure writes: the model file, then one file per animation.
std::vector<std::string> FigureOutputs(const SourceFile &source, const std::string &stem);

}  // namespace content
