/*
 * Turns keys into display text from a table read through the vesk file system. Load fetches the
 * whole file and hands it to Parse, which splits it into lines, trims and decodes them and stores
 * the good ones in a hash map. DesktopLocalizedString uses one process-wide table, filled at the
 * first lookup that finds the file system up, and passes each result through the installed filler.
 * A key without an entry comes back as itself, so a missing table shows keys instead of failing.
 */
#include "Target/desktop/DesktopStringTable.h"

#include <atomic>

#include "Util/Log.h"
#include "xo/xoFileSystem.h"

namespace {

// A table is a few hundred lines; anything near this size is not one.
constexpr int kMaxTableBytes = 4 * 1024 * 1024;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string &s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Fills value from the raw text after '='; answers an error text or null.
const char *DecodeValue(const std::string &raw, std::string &value) {
    std::string text = Trim(raw);
    if (!text.empty() && text[0] == '"') {
        // The length test catches a lone quote, which is both the first and the last character.
        // Quotes come off after trimming, so blanks inside them stay.
        if (text.size() < 2 || text.back() != '"') return "unterminated quoted value";
        text = text.substr(1, text.size() - 2);
    }
    value.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\\') {
            value += c;
            continue;
        }
        // The increment consumes the escaped character too, so after a pair of backslashes a
        // following n is plain text and not a line break.
        if (++i == text.size()) return "backslash at the end of the value";
        switch (text[i]) {
            case 'n': value += '\n'; break;
            case 't': value += '\t'; break;
            case '"': value += '"'; break;
            case '\\': value += '\\'; break;
            default: return "unknown escape sequence";
        }
    }
    return nullptr;
}

DesktopStringTable &DefaultTable() {
    static DesktopStringTable table;
    return table;
}

bool sDefaultLoaded = false;

std::atomic<DesktopTextFiller> sFiller{nullptr};

// Lines of a damaged table reported one by one; the rest are counted.
constexpr int kSkippedLinesSaid = 8;

}  // namespace

bool DesktopStringTable::Load(const std::string &name) {
    // Cleared before any check, so a failed load leaves no entries from an earlier table.
    mEntries.clear();
    if (!vesk::fileSystem || !vesk::fileSystem->IsInitialized()) return false;
    void *buffer = nullptr;
    const int size = vesk::fileSystem->ReadFile(name.c_str(), &buffer, nullptr);
    const std::string printable = vesk::PrintableText(name.c_str(), name.size());
    if (!buffer) {
        // Missing is quiet; something there that could not be read is not.
        if (const char *why = vesk::DescribeUnreadableContent(name.c_str()))
            LogPrintf("ERROR: string table '%s' cannot be read: %s; keys are shown as they are\n", printable.c_str(),
                      why);
        return false;
    }
    // Reflects only the size: Parse's answer is not used, so a table with skipped lines still
    // counts as loaded.
    bool ok = size > 0 && size <= kMaxTableBytes;
    if (ok)
        Parse(std::string(static_cast<const char *>(buffer), size_t(size)), name);
    else if (size == 0)
        LogPrintf("ERROR: string table '%s' is empty; keys are shown as they are\n", printable.c_str());
    else
        LogPrintf("ERROR: string table '%s' is unreadable or too large; keys are shown as they are\n",
                  printable.c_str());
    vesk::fileSystem->FreeFile(buffer);
    return ok;
}

bool DesktopStringTable::Parse(const std::string &text, const std::string &sourceName) {
    size_t pos = 0;
    // Skips a UTF-8 byte order mark, which would otherwise become part of the first line.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
    bool allGood = true;
    int lineNumber = 0;
    int skipped = 0;
    const std::string printable = vesk::PrintableText(sourceName.c_str(), sourceName.size());
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        // Steps past the line break. For "a=1\nb=2" end is 3 and pos becomes 4; the last line has
        // no break, so end is 7, pos becomes 8 and the loop stops.
        pos = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#') continue;

        const char *error = nullptr;
        std::string key, value;
        // Only the first '=' splits the line: "a = b=c" gives the key "a" and the value "b=c".
        size_t eq = line.find('=');
        if (line.find('\0') != std::string::npos)
            error = "NUL byte in line";
        else if (eq == std::string::npos)
            error = "no '=' between key and text";
        else if ((key = Trim(line.substr(0, eq))).empty())
            error = "empty key";
        else
            error = DecodeValue(line.substr(eq + 1), value);
        if (error) {
            // A damaged table would print a line for each of its lines: the
            // first few are said, the rest counted.
            if (++skipped <= kSkippedLinesSaid)
                LogPrintf("ERROR: string table '%s' line %d: %s; line skipped\n", printable.c_str(), lineNumber, error);
            allGood = false;
            continue;
        }
        mEntries[key] = value;
    }
    if (skipped > kSkippedLinesSaid)
        LogPrintf("ERROR: string table '%s': %d more lines like those skipped\n", printable.c_str(),
                  skipped - kSkippedLinesSaid);
    return allGood;
}

std::string DesktopStringTable::Lookup(const std::string &key) const {
    auto it = mEntries.find(key);
    return it == mEntries.end() ? key : it->second;
}

std::string DesktopLocalizedString(const std::string &key) {
    // Tried again on each lookup until a file system is there to read it.
    if (!sDefaultLoaded && vesk::fileSystem && vesk::fileSystem->IsInitialized()) DesktopReloadStringTable();
    const std::string text = DefaultTable().Lookup(key);
    // Read once, so the test and the call use the same pointer even if another thread swaps the
    // filler in between.
    const DesktopTextFiller filler = sFiller.load();
    return filler ? filler(text) : text;
}

void DesktopSetTextFiller(DesktopTextFiller filler) { sFiller.store(filler); }

void DesktopReloadStringTable() {
    // Set whether or not the load below succeeds, so a missing table is not looked for again at
    // each lookup; another call here rereads it.
    sDefaultLoaded = vesk::fileSystem && vesk::fileSystem->IsInitialized();
    DefaultTable().Load(kDesktopStringTableName);
}
