/*
 * Builds a sound source into its output files, and separately lists the names of those files. Both
 * jobs pass each line of the source through one SoundList, which checks the statements; only the
 * build asks it to load. Exceptions from the list leave here as BuildError carrying the source's
 * path.
 */
#include "Builders.h"
#include "SoundMaker.h"

namespace content {

namespace {

// The statements of a sound source, checked line by line. Without loading,
// only the names of the banks are wanted.
soundmake::SoundList ReadSounds(const SourceFile &source, bool load) {
    const std::string &path = source.Path();
    // The list gets the source's folder: "a/b.sounds" gives "a", and a bare file name gives ".".
    const size_t slash = path.rfind('/');
    soundmake::SoundList list(slash == std::string::npos ? "." : path.substr(0, slash), load);
    for (const SourceLine &line : source.Lines()) {
        try {
            list.Statement(line.words);
        } catch (const std::exception &e) {
            throw BuildError(path, line.number, e.what());
        }
    }
    return list;
}

}  // namespace

Built BuildSounds(const SourceFile &source, const std::string &stem) {
    const soundmake::SoundList list = ReadSounds(source, true);
    std::vector<std::pair<std::string, std::string>> files;
    try {
        files = list.Files(stem);
    } catch (const std::exception &e) {
        throw BuildError(source.Path(), 0, e.what());
    }
    Built built;
    for (const auto &file : files) {
        if (file.second.size() > kMaxOutputBytes)
            throw BuildError(source.Path(), 0, file.first + " would pass 256 MB");
        built.files.emplace_back(file.first, formats::Bytes(file.second.begin(), file.second.end()));
    }
    built.inputs = list.Inputs();
    return built;
}

std::vector<std::string> SoundsOutputs(const SourceFile &source, const std::string &stem) {
    std::vector<std::string> names{stem + ".fev"};
    for (const std::string &bank : ReadSounds(source, false).Banks()) names.push_back(bank);
    return names;
}

}  // namespace content
