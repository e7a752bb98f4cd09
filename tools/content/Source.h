#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace content {

// A source the builder cannot use: the file, the line (0 for the file as a
// whole) and the reason. Stops the build.
class BuildError : public std::runtime_error {
public:
    BuildError(const std::string &file, int line, const std::string &reason);
    std::string file;
    int line;
    std::string reason;
};

// One line of a source: its number and its words.
struct SourceLine {
    int number = 0;
    std::vector<std::string> words;
};

// A text source: one statement per line, words split by blanks, '#' starts
// a comment, blank lines are skipped.
class SourceFile {
public:
    explicit SourceFile(const std::string &path);

    const std::string &Path() const { return mPath; }
    const std::vector<SourceLine> &Lines() const { return mLines; }
    // A path named in this file, taken from the file's own folder.
    std::string Resolve(const std::string &name) const;

private:
    std::string mPath;
    std::vector<SourceLine> mLines;
};

// Reads the words of one line in order, failing with the line's position.
class Cursor {
public:
    Cursor(const SourceFile &file, const SourceLine &line) : mFile(file), mLine(line) {}

    bool Done() const { return mNext >= mLine.words.size(); }
    // The next word when it is `word` (consumed), else false.
    bool Take(const char *word);
    const std::string &Peek() const;
    std::string Word(const char *what);
    float Number(const char *what);
    float Positive(const char *what);
    long Integer(const char *what, long low, long high);
    uint8_t Byte(const char *what) { return uint8_t(Integer(what, 0, 255)); }
    // Fails when words are left over.
    void End();
    [[noreturn]] void Fail(const std::string &reason) const;

    const SourceFile &File() const { return mFile; }
    int LineNumber() const { return mLine.number; }

private:
    const SourceFile &mFile;
    const SourceLine &mLine;
    size_t mNext = 0;
};

// Names that end up in file names or records: letters, digits, '_' and '-'.
bool IsPlainName(const std::string &name);

}  // namespace content
