#pragma once
#include <cstddef>
#include <string>
#include <unordered_map>

// The localised string table: the content file kDesktopStringTableName, read
// through the file system like every other content file (the resource folder
// first, then its archives); UTF-8 text, one entry a line:
//
//   # a comment; blank lines are skipped too
//   LOAD_SCREEN = Tap the screen to continue
//   Cursor Speed = Cursor speed
//   ABOUT_TEXT = First line\nSecond line
//   PADDED = "  spaces inside quotes are kept  "
//
// The key is the text before the first '=' and the value the text after it,
// both without surrounding blanks; a value in double quotes loses the quotes.
// In values, \n, \t, \" and \\ stand for a line break, a tab, a quote and a
// backslash. A malformed line is reported with its number and skipped; a
// later line for the same key wins.
constexpr const char *kDesktopStringTableName = "strings.tbl";

class DesktopStringTable {
public:
    // Replaces the entries with those of the content file name, read through
    // the file system. A missing file (or no file system yet) leaves the table
    // empty and answers false without a message; a file too large is
    // reported and answers false.
    bool Load(const std::string &name);
    // Adds the entries of text; sourceName names it in error lines. Answers
    // whether every line was well formed.
    bool Parse(const std::string &text, const std::string &sourceName);
    void Clear() { mEntries.clear(); }
    size_t Size() const { return mEntries.size(); }

    // The text for key, or key itself when the table lacks it.
    std::string Lookup(const std::string &key) const;
    bool Contains(const std::string &key) const { return mEntries.count(key) != 0; }

private:
    std::unordered_map<std::string, std::string> mEntries;
};

// The table of the content, read on first use once the file system is up,
// with the text filler's work done.
std::string DesktopLocalizedString(const std::string &key);
// What fills in the parts of a text only its user knows (the keys it names)
// each time it is looked up; null leaves texts as the table holds them.
using DesktopTextFiller = std::string (*)(const std::string &text);
void DesktopSetTextFiller(DesktopTextFiller filler);
// Reads the table again through the file system (after a new base folder).
void DesktopReloadStringTable();
