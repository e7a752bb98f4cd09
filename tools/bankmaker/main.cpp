// bankmaker build LIST OUTDIR   writes the event project and its banks
// bankmaker synth KIND OUT.wav  writes a synthesised sound
// bankmaker render SCORE OUT.wav writes a score's loop
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Score.h"
#include "SoundMaker.h"

namespace {

// The bytes go into path + ".tmp" first and that file is then renamed to path, so an error caught
// while writing leaves an earlier file at path as it was.
void WriteFile(const std::string &path, const std::string &bytes) {
    std::string temp = path + ".tmp";
    {
        // The inner block ends the stream's life before the rename, so its buffered bytes are
        // flushed and the file is closed by then.
        std::ofstream out(temp, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + temp);
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot write " + path);
}

void Build(const std::string &listPath, const std::string &outDir) {
    std::ifstream in(listPath);
    if (!in) throw std::runtime_error("cannot read " + listPath);
    // A list at "a/b/main.list" gives "a/b"; a bare file name has no slash and gives ".".
    const std::string folder = listPath.find('/') == std::string::npos ? "." : listPath.substr(0, listPath.rfind('/'));
    std::string projectName = "tolvane";
    soundmake::SoundList list(folder);
    std::string line;
    // Blank and comment lines are counted too, so the number in an error is the line's real place
    // in the list.
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.find('#') != std::string::npos) line.erase(line.find('#'));
        std::istringstream split(line);
        std::vector<std::string> words;
        for (std::string word; split >> word;) words.push_back(word);
        try {
            // The project name is taken here and not passed to the list; when several lines give
            // one, the last wins.
            if (!words.empty() && words[0] == "project") {
                if (words.size() != 2) throw std::runtime_error("project NAME");
                projectName = words[1];
            } else {
                list.Statement(words);
            }
        } catch (const std::exception &e) {
            throw std::runtime_error(listPath + ":" + std::to_string(number) + ": " + e.what());
        }
    }
    // Everything is made before anything is written.
    const auto files = list.Files(projectName);
    // The project last, so it never names banks that are not there yet.
    for (size_t i = files.size(); i-- > 0;) WriteFile(outDir + "/" + files[i].first, files[i].second);
    // The first of the files is the event project, so 15 files mean 14 banks.
    printf("bankmaker: %zu events in %zu banks\n", list.EventCount(), files.size() - 1);
}

}  // namespace

// Answers 0 on success, 1 when the work threw, and 2 when the mode or the argument count fits no
// command.
int main(int argc, char **argv) {
    try {
        std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "build" && argc == 4) {
            Build(argv[2], argv[3]);
        } else if (mode == "synth" && argc == 4) {
            // The samples are made before WriteFile runs, so an unknown kind throws with the
            // output file untouched.
            WriteFile(argv[3], formats::WriteWav(soundmake::kSynthRate, 1, soundmake::Synthesize(argv[2])));
        } else if (mode == "render" && argc == 4) {
            WriteFile(argv[3], formats::WriteWav(soundmake::kSynthRate, 1,
                                                 soundmake::RenderScore(soundmake::LoadScore(argv[2]))));
        } else {
            fprintf(stderr, "usage: bankmaker build LIST OUTDIR | bankmaker synth KIND OUT.wav | "
                            "bankmaker render SCORE OUT.wav\n"
                            "kinds: %s\n", soundmake::SynthKinds().c_str());
            return 2;
        }
    } catch (const std::exception &e) {
        fprintf(stderr, "bankmaker: %s\n", e.what());
        return 1;
    }
    return 0;
}
