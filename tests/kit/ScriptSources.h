#pragma once
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace testkit {

// The shipped scripts lie in rooms under content/scripts, and the content
// build writes them all to one flat folder: the game finds a script by its
// module name alone, and tests find its source the same way.
inline const char *const kScriptRooms[] = {"common", "kinds", "screens", "levels", "challenges"};

inline std::string ScriptsFolder() {
    const char *tests = std::getenv("TOLVANE_TEST_SOURCE_DIR");
    return tests ? std::string(tests) + "/../content/scripts" : std::string();
}

// The whole text of a file, or "" where it cannot be read.
inline std::string FileText(const std::string &path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text of a file of the source tree ("content/strings/strings.tbl"), or "".
inline std::string SourceTreeText(const std::string &relative) {
    const char *tests = std::getenv("TOLVANE_TEST_SOURCE_DIR");
    return tests ? FileText(std::string(tests) + "/../" + relative) : std::string();
}

// The source file of a module ("Hud" is screens/Hud.lua), or "" where no room holds it.
inline std::string ScriptSourcePath(const std::string &module) {
    const std::string scripts = ScriptsFolder();
    if (scripts.empty()) return std::string();
    for (const char *room : kScriptRooms) {
        const std::string path = scripts + "/" + room + "/" + module + ".lua";
        if (std::ifstream(path)) return path;
    }
    return std::string();
}

// The text of a module's source, or "" where there is none.
inline std::string ScriptSourceText(const std::string &module) {
    const std::string path = ScriptSourcePath(module);
    return path.empty() ? std::string() : FileText(path);
}

// A search path over every room, for a bare Lua state's require to find the
// modules as the game does.
inline std::string ScriptSearchPath() {
    std::string path;
    for (const char *room : kScriptRooms) path += ScriptsFolder() + "/" + room + "/?.lua;";
    return path;
}

}  // namespace testkit
