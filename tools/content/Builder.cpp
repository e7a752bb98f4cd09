/*
 * Builds one content source into its output files, choosing the builder by the file's extension.
 * The builders return bytes in memory, and WriteAll puts them on disk through temporary files, so
 * an error in a source surfaces before an output is replaced. A pack works differently from the
 * other kinds: it collects files already built in the stage folder, so the sources it lists have
 * to be built there first. The naming functions tell callers which files a source makes, and both
 * packing and pruning rely on those names.
 */
#include "Builder.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "Builders.h"

namespace content {

namespace {

std::string BaseName(const std::string &path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The dot is part of the answer and only the last one counts: "a.b.tex" gives ".tex", and a name
// without a dot gives an empty string.
std::string Extension(const std::string &path) {
    const std::string base = BaseName(path);
    const size_t dot = base.rfind('.');
    return dot == std::string::npos ? std::string() : base.substr(dot);
}

// The folder is dropped as well, "art/wall.tex" giving "wall", so sources of the same kind and
// name in different folders make the same output name.
std::string Stem(const std::string &path) {
    const std::string base = BaseName(path);
    return base.substr(0, base.size() - Extension(path).size());
}

// An empty file is a success with no bytes; false means the file could not be opened or reading it
// broke.
bool ReadFile(const std::string &path, formats::Bytes &bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    const std::string s = all.str();
    bytes.assign(s.begin(), s.end());
    return !in.bad();
}

// Each path is paired with its line in the pack, so that errors found later, while packing, can
// still point at that line.
std::vector<std::pair<std::string, int>> ReadPackList(const SourceFile &pack) {
    std::vector<std::pair<std::string, int>> sources;
    std::set<std::string> seen;
    for (const SourceLine &line : pack.Lines()) {
        Cursor c(pack, line);
        const std::string word = c.Word("statement");
        if (word != "source") c.Fail("unknown statement '" + word + "' (source)");
        const std::string path = pack.Resolve(c.Word("source file"));
        c.End();
        const Kind kind = KindOf(path);
        // The sound module reads its banks from the folder itself, never from an archive.
        if (kind == Kind::Pack || kind == Kind::Sounds || kind == Kind::None)
            c.Fail("'" + path + "' is not a source a pack can hold");
        // The resolved paths are compared as text.
        if (!seen.insert(path).second) c.Fail("'" + path + "' is listed twice");
        sources.emplace_back(path, line.number);
    }
    return sources;
}

// Every staged file is read into memory before the archive is opened, so a missing one throws
// without leaving a temporary archive behind.
Built BuildPack(const SourceFile &pack, const std::string &stem, const std::string &outFolder,
                const std::string &stageFolder) {
    Built built;
    std::vector<std::pair<std::string, formats::Bytes>> entries;
    std::set<std::string> names;
    for (const auto &listed : ReadPackList(pack)) {
        std::vector<std::string> outputs;
        try {
            // An error here would name the listed source; it is rethrown against the pack's own
            // line, where the entry stands.
            outputs = OutputsOf(listed.first);
        } catch (const BuildError &e) {
            throw BuildError(pack.Path(), listed.second, "cannot read the source '" + listed.first + "'");
        }
        for (const std::string &name : outputs) {
            // Entries are stored without a folder, so "a/wall.tex" and "b/wall.tex" would both
            // become wall.pvr in the archive.
            if (!names.insert(name).second)
                throw BuildError(pack.Path(), listed.second, "two sources make '" + name + "'");
            const std::string path = stageFolder + "/" + name;
            formats::Bytes bytes;
            if (!ReadFile(path, bytes))
                throw BuildError(pack.Path(), listed.second, "'" + name + "' has not been built (looked in " + stageFolder + ")");
            entries.emplace_back(name, std::move(bytes));
            // The staged file, not the source it came from, is what the pack depends on.
            built.inputs.push_back(path);
        }
    }
    // The zip library writes files only; the archive is read back so that it
    // takes its place like every other output.
    const std::string zipPath = outFolder + "/" + stem + ".pkz.zip.tmp";
    zipFile zf = zipOpen(zipPath.c_str(), APPEND_STATUS_CREATE);
    if (!zf) throw BuildError(pack.Path(), 0, "cannot write the archive " + zipPath);
    bool ok = true;
    for (const auto &e : entries) {
        zip_fileinfo info = {};
        // A fixed date keeps the archive the same from build to build.
        info.tmz_date.tm_year = 1980;
        // The month stays 0 from the zeroed struct, and months count from 0, so the date is 1
        // January 1980.
        info.tmz_date.tm_mday = 1;
        // Once a step fails, ok stays false and the short circuit skips the remaining zip calls.
        ok = ok && zipOpenNewFileInZip(zf, e.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                       Z_BEST_COMPRESSION) == ZIP_OK;
        // An empty file gets an entry but no write, as data() of an empty vector may be null.
        ok = ok && (e.second.empty() ||
                    zipWriteInFileInZip(zf, e.second.data(), unsigned(e.second.size())) == ZIP_OK);
        ok = ok && zipCloseFileInZip(zf) == ZIP_OK;
    }
    // zipClose stands on the left of && so that it runs after a failure too and the handle is
    // released; the temporary archive is then removed either way.
    ok = zipClose(zf, nullptr) == ZIP_OK && ok;
    formats::Bytes archive;
    ok = ok && ReadFile(zipPath, archive);
    std::remove(zipPath.c_str());
    if (!ok) throw BuildError(pack.Path(), 0, "cannot write the archive");
    built.files.emplace_back(stem + ".pkz", std::move(archive));
    return built;
}

// Works in two passes. The first writes all temporary files and, if one fails, removes it and
// those before it, leaving the old outputs alone. Renaming begins only when the whole set is
// written.
void WriteAll(const std::string &outFolder, const Built &built, const std::string &source) {
    std::vector<std::string> written;
    for (const auto &file : built.files) {
        const std::string tmp = outFolder + "/" + file.first + ".tmp";
        if (!formats::WriteBytes(tmp, file.second)) {
            std::remove(tmp.c_str());
            for (const std::string &w : written) std::remove(w.c_str());
            throw BuildError(source, 0, "cannot write " + tmp);
        }
        written.push_back(tmp);
    }
    // Temporary names were added in the order of built.files, so index i means the same file in
    // both lists.
    for (size_t i = 0; i < built.files.size(); ++i) {
        const std::string final = outFolder + "/" + built.files[i].first;
        if (std::rename(written[i].c_str(), final.c_str()) != 0)
            throw BuildError(source, 0, "cannot write " + final);
    }
}

}  // namespace

// Goes by the name alone, without opening the file, and is case-sensitive: ".TEX" is Kind::None.
Kind KindOf(const std::string &source) {
    const std::string ext = Extension(source);
    if (ext == ".tex") return Kind::Texture;
    if (ext == ".level") return Kind::Level;
    if (ext == ".anims") return Kind::Anims;
    if (ext == ".fig") return Kind::Figure;
    if (ext == ".font") return Kind::Font;
    if (ext == ".sounds") return Kind::Sounds;
    if (ext == ".pack") return Kind::Pack;
    if (ext == ".lua" || ext == ".tbl") return Kind::Copy;
    return Kind::None;
}

// These names have to agree with the ones the builders put in Built, since packing, pruning and
// the cleanup in BuildSource find files by them.
std::string MainOutput(const std::string &source) {
    switch (KindOf(source)) {
    case Kind::Texture: return Stem(source) + ".pvr";
    case Kind::Level: return Stem(source) + ".map";
    case Kind::Anims: return Stem(source) + ".xan";
    case Kind::Figure: return Stem(source) + ".mdl";
    case Kind::Font: return Stem(source) + ".tvfnt";
    case Kind::Sounds: return Stem(source) + ".fev";
    case Kind::Pack: return Stem(source) + ".pkz";
    case Kind::Copy: return BaseName(source);
    case Kind::None: break;
    }
    return std::string();
}

std::vector<std::string> OutputsOf(const std::string &source) {
    // A figure or a sound list has to be parsed, because what it contains decides which files it
    // makes. The other kinds make one file, named from the path.
    if (KindOf(source) == Kind::Figure) return FigureOutputs(SourceFile(source), Stem(source));
    if (KindOf(source) == Kind::Sounds) return SoundsOutputs(SourceFile(source), Stem(source));
    // Opened only to test that the source can be read, so a missing file throws here as it does
    // for the parsed kinds.
    std::ifstream probe(source);
    if (!probe) throw BuildError(source, 0, "cannot read the file");
    return {MainOutput(source)};
}

std::vector<std::string> PackSources(const std::string &pack) {
    std::vector<std::string> paths;
    for (const auto &listed : ReadPackList(SourceFile(pack))) paths.push_back(listed.first);
    return paths;
}

std::vector<std::string> BuildSource(const std::string &source, const std::string &outFolder,
                                     const std::string &stageFolder) {
    const std::string stem = Stem(source);
    try {
        Built built;
        const Kind kind = KindOf(source);
        if (kind == Kind::None)
            throw BuildError(source, 0, "unknown kind of source (.tex, .level, .anims, .fig, .font, .sounds, .pack, .lua or .tbl)");
        // Copied files skip the SourceFile parser, and their bytes pass through unchanged.
        if (kind == Kind::Copy) {
            formats::Bytes bytes;
            if (!ReadFile(source, bytes)) throw BuildError(source, 0, "cannot read the file");
            built.files.emplace_back(BaseName(source), std::move(bytes));
        } else {
            const SourceFile file(source);
            if (kind == Kind::Texture) built = BuildTexture(file, stem);
            else if (kind == Kind::Level) built = BuildLevel(file, stem);
            else if (kind == Kind::Anims) built = BuildAnims(file, stem);
            else if (kind == Kind::Figure) built = BuildFigure(file, stem);
            else if (kind == Kind::Font) built = BuildFont(file, stem);
            else if (kind == Kind::Sounds) built = BuildSounds(file, stem);
            else built = BuildPack(file, stem, outFolder, stageFolder);
        }
        WriteAll(outFolder, built, source);
        return built.inputs;
    } catch (const BuildError &) {
        const std::string main = MainOutput(source);
        // An unknown kind has no main output, and the check keeps the path from being the folder
        // itself. The result of the removal is ignored, as there may be no earlier output.
        if (!main.empty()) std::remove((outFolder + "/" + main).c_str());
        throw;
    }
}

// The full set of wanted names is gathered first, so a source that cannot be read throws before a
// file is deleted. Subfolders are left alone, and a folder that cannot be opened gives an empty
// answer.
std::vector<std::string> Prune(const std::string &folder, const std::vector<std::string> &sources) {
    std::set<std::string> made;
    for (const std::string &s : sources)
        for (const std::string &name : OutputsOf(s)) made.insert(name);
    std::vector<std::string> removed;
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || made.count(name)) continue;
        // A file that could not be deleted is left out of the answer.
        if (std::filesystem::remove(entry.path(), ec)) removed.push_back(name);
    }
    // Directory order is unspecified; sorting makes the answer repeatable.
    std::sort(removed.begin(), removed.end());
    return removed;
}

bool WriteDepfile(const std::string &path, const std::string &target, const std::vector<std::string> &inputs) {
    auto escape = [](const std::string &s) {
        std::string out;
        for (char c : s) {
            if (c == ' ' || c == '\\' || c == '#') out += '\\';
            if (c == '$') out += '$';
            out += c;
        }
        return out;
    };
    std::ofstream out(path);
    out << escape(target) << ":";
    // The backslash before each line break continues the rule, giving one input per line.
    for (const std::string &in : inputs) out << " \\\n  " << escape(in);
    out << "\n";
    return bool(out);
}

}  // namespace content
