#pragma once
#include <cstdint>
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

// The largest file a source may make: far more than any level or model
// needs, and an error message instead of running out of memory.
constexpr uint64_t kMaxOutputBytes = uint64_t(256) << 20;

// The builders of each kind of source; each throws BuildError on a bad source.
Built BuildTexture(const SourceFile &source, const std::string &stem);
Built BuildLevel(const SourceFile &source, const std::string &stem);
Built BuildAnims(const SourceFile &source, const std::string &stem);
Built BuildFigure(const SourceFile &source, const std::string &stem);
Built BuildFont(const SourceFile &source, const std::string &stem);
Built BuildSounds(const SourceFile &source, const std::string &stem);

// The names a figure writes: the model file, then one file per animation.
std::vector<std::string> FigureOutputs(const SourceFile &source, const std::string &stem);
// The names a sound source writes: the event project, then its banks.
std::vector<std::string> SoundsOutputs(const SourceFile &source, const std::string &stem);

}  // namespace content
