// The content builder: turns one source into its files in the resource
// folder. The build runs it once per source.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Builder.h"
#include "Source.h"

namespace {

// Returns 2 as the exit code for a wrong command line, while a failed build exits with 1.
int Usage() {
    std::fprintf(stderr,
                 "usage: tolvane_content SOURCE OUT_FOLDER [--stage FOLDER] [--depfile FILE]\n"
                 "       tolvane_content --outputs SOURCE\n"
                 "       tolvane_content --prune FOLDER SOURCE...\n"
                 "Builds one source (.tex, .level, .anims, .fig, .font, .sounds, .pack, .lua, .tbl) into OUT_FOLDER.\n"
                 "A pack takes the outputs of the sources it lists from the stage folder (default OUT_FOLDER).\n"
                 "--outputs lists the files a source makes; --prune removes the files of FOLDER no SOURCE makes.\n");
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    try {
        // Tested before the normal form, which would otherwise take "--prune" as the source. The
        // sources start at argv[3]; with none given the list is empty.
        if (argc >= 3 && std::strcmp(argv[1], "--prune") == 0) {
            for (const std::string &name : content::Prune(argv[2], std::vector<std::string>(argv + 3, argv + argc)))
                std::printf("content: removed %s, which no source makes\n", name.c_str());
            return 0;
        }
        if (argc == 3 && std::strcmp(argv[1], "--outputs") == 0) {
            // Names go to stdout one per line, and errors go to stderr, so a caller can read the
            // list directly.
            for (const std::string &name : content::OutputsOf(argv[2])) std::printf("%s\n", name.c_str());
            return 0;
        }
        if (argc < 3) return Usage();
        const std::string source = argv[1], out = argv[2];
        // The stage folder is the output folder unless --stage replaces it below.
        std::string stage = out, depfile;
        // Options come in pairs of name and value, hence the step of 2; a name without a value
        // gets the usage text. A repeated option keeps its last value.
        for (int i = 3; i < argc; i += 2) {
            if (i + 1 >= argc) return Usage();
            if (std::strcmp(argv[i], "--stage") == 0) stage = argv[i + 1];
            else if (std::strcmp(argv[i], "--depfile") == 0) depfile = argv[i + 1];
            else return Usage();
        }
        std::vector<std::string> inputs = content::BuildSource(source, out, stage);
        // Never an empty list: the build's tools drop a dependency file without one.
        inputs.insert(inputs.begin(), source);
        // Written after the build has succeeded, so a BuildError from BuildSource leaves the
        // dependency file untouched. The path named in it is the main output inside the output
        // folder.
        if (!depfile.empty() && !content::WriteDepfile(depfile, out + "/" + content::MainOutput(source), inputs)) {
            std::fprintf(stderr, "%s: error: cannot write %s\n", source.c_str(), depfile.c_str());
            return 1;
        }
        return 0;
    } catch (const content::BuildError &e) {
        // The message already starts with the file, and the line where there is one, so it is
        // printed as it stands.
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
