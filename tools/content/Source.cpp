/*
 * Reads a text source into numbered lines of words and gives statement parsers a way to consume
 * them with checks. SourceFile does all the reading in its constructor; a Cursor then walks one
 * stored line from left to right. The typed readers all go through Word, so a missing word fails
 * the same way everywhere, and Cursor failures end in Fail, which adds the path and line number.
 */
#include "Source.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace content {

namespace {

std::string Where(const std::string &file, int line) {
    return line > 0 ? file + ":" + std::to_string(line) : file;
}

}  // namespace

BuildError::BuildError(const std::string &f, int l, const std::string &r)
    : std::runtime_error(Where(f, l) + ": error: " + r), file(f), line(l), reason(r) {}

SourceFile::SourceFile(const std::string &path) : mPath(path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw BuildError(path, 0, "cannot read the file");
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        // Blank and comment lines are counted too, so the number matches what an editor shows.
        ++number;
        const size_t hash = text.find('#');
        // The cut comes before the split into words, so '#' ends the line even inside a word: "a#b
        // c" leaves just "a".
        if (hash != std::string::npos) text.resize(hash);
        SourceLine line;
        line.number = number;
        size_t at = 0;
        while (at < text.size()) {
            while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r')) ++at;
            // '\r' counts as a blank here, since binary mode leaves it at the end of CRLF lines.
            size_t end = at;
            while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\r') ++end;
            if (end > at) line.words.push_back(text.substr(at, end - at));
            at = end;
        }
        // Each stored line has at least one word, so the first Word of a fresh Cursor on it
        // succeeds.
        if (!line.words.empty()) mLines.push_back(line);
    }
    // getline stops the loop both at the end of the file and on a read error; bad() tells them
    // apart.
    if (in.bad()) throw BuildError(path, 0, "cannot read the file");
}

std::string SourceFile::Resolve(const std::string &name) const {
    if (!name.empty() && name[0] == '/') return name;
    const size_t slash = mPath.rfind('/');
    return slash == std::string::npos ? name : mPath.substr(0, slash + 1) + name;
}

bool Cursor::Take(const char *word) {
    if (Done() || mLine.words[mNext] != word) return false;
    ++mNext;
    return true;
}

const std::string &Cursor::Peek() const {
    // Static, so that the returned reference outlives the call when no word is left.
    static const std::string none;
    return Done() ? none : mLine.words[mNext];
}

std::string Cursor::Word(const char *what) {
    if (Done()) Fail(std::string("missing ") + what);
    return mLine.words[mNext++];
}

float Cursor::Number(const char *what) {
    const std::string word = Word(what);
    char *end = nullptr;
    // strtof sets errno on a range error but does not clear it on success.
    errno = 0;
    const float value = std::strtof(word.c_str(), &end);
    // Refuses a word with no number, trailing characters as in "1.5x", values out of float's
    // range, and "inf" or "nan", which strtof itself accepts.
    if (end == word.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(value))
        Fail("bad number '" + word + "' for " + what);
    return value;
}

float Cursor::Positive(const char *what) {
    const float value = Number(what);
    if (!(value > 0.0f)) Fail(std::string(what) + " must be above 0");
    return value;
}

long Cursor::Integer(const char *what, long low, long high) {
    const std::string word = Word(what);
    char *end = nullptr;
    errno = 0;
    const long value = std::strtol(word.c_str(), &end, 10);
    if (end == word.c_str() || *end != '\0' || errno == ERANGE) Fail("bad number '" + word + "' for " + what);
    // Both bounds are allowed values; Byte relies on this check before it narrows to 8 bits.
    if (value < low || value > high)
        Fail(std::string(what) + " " + word + " is outside " + std::to_string(low) + " to " + std::to_string(high));
    return value;
}

void Cursor::End() {
    if (!Done()) Fail("unexpected '" + mLine.words[mNext] + "'");
}

void Cursor::Fail(const std::string &reason) const { throw BuildError(mFile.Path(), mLine.number, reason); }

bool IsPlainName(const std::string &name) {
    if (name.empty()) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

}  // namespace content
