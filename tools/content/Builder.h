#pragma once
#include <string>
#include <vector>

namespace content {

// Kinds of source, by extension: ".tex" texture, ".level" level map, ".anims"
// animation group, ".fig" figure, ".font" bitmap font, ".sounds" event project
// and sound banks, ".pack" archive, ".lua" and ".tbl" copied.
enum class Kind { Texture, Level, Anims, Figure, Font, Sounds, Pack, Copy, None };

Kind KindOf(const std::string &source);

// The file the build tracks a source by (e.g. level1.map for level1.level).
std::string MainOutput(const std::string &source);

// Every file a source writes, its main output first. Throws BuildError when
// the source cannot be read.
std::vector<std::string> OutputsOf(const std::string &source);

// Builds one source into outFolder; a pack takes the outputs of the sources
// it lists from stageFolder. Answers the files read besides the source.
// Throws BuildError; then nothing is written and the source's main output
// is removed, so a stale file never passes for a current one.
std::vector<std::string> BuildSource(const std::string &source, const std::string &outFolder,
                                     const std::string &stageFolder);

// The sources a pack lists, resolved from the pack's folder.
std::vector<std::string> PackSources(const std::string &pack);

// Removes the files of `folder` that none of `sources` makes (left behind by
// a source renamed, removed or moved into a pack); answers their names.
std::vector<std::string> Prune(const std::string &folder, const std::vector<std::string> &sources);

// A make-style dependency file: target, then the inputs.
bool WriteDepfile(const std::string &path, const std::string &target, const std::vector<std::string> &inputs);

}  // namespace content
