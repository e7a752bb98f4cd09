#include "Target/desktop/DesktopStringTable.h"

#include <cstdio>

#include "Target/desktop/DesktopFolders.h"

namespace {

// A table is a few hundred lines; anything near this size is not one.
constexpr long kMaxTableBytes = 4 * 1024 * 1024;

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

DesktopStringTable &DefaultTable(bool *loaded = nullptr) {
    static DesktopStringTable table;
    static bool sLoaded = false;
    if (loaded) {
        *loaded = sLoaded;
        sLoaded = true;
    }
    return table;
}

}  // namespace

bool DesktopStringTable::Load(const std::string &path) {
    mEntries.clear();
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return false;
    std::string text;
    bool ok = fseek(f, 0, SEEK_END) == 0;
    long size = ok ? ftell(f) : -1;
    if (size < 0 || size > kMaxTableBytes) {
        printf("ERROR: string table '%s' is unreadable or too large; keys are shown as they are\n",
               path.c_str());
        fclose(f);
        return false;
    }
    text.resize(size_t(size));
    rewind(f);
    size_t got = size ? fread(&text[0], 1, text.size(), f) : 0;
    fclose(f);
    if (got != text.size()) {
        printf("ERROR: string table '%s' could not be read; keys are shown as they are\n", path.c_str());
        return false;
    }
    Parse(text, path);
    return true;
}

bool DesktopStringTable::Parse(const std::string &text, const std::string &sourceName) {
    size_t pos = 0;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
    bool allGood = true;
    int lineNumber = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#') continue;

        const char *error = nullptr;
        std::string key, value;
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
            printf("ERROR: string table '%s' line %d: %s; line skipped\n", sourceName.c_str(), lineNumber, error);
            allGood = false;
            continue;
        }
        mEntries[key] = value;
    }
    return allGood;
}

std::string DesktopStringTable::Lookup(const std::string &key) const {
    auto it = mEntries.find(key);
    return it == mEntries.end() ? key : it->second;
}

std::string DesktopLocalizedString(const std::string &key) {
    bool loaded = false;
    DesktopStringTable &table = DefaultTable(&loaded);
    if (!loaded) table.Load(DesktopResourceFolder() + "/" + kDesktopStringTableName);
    return table.Lookup(key);
}

void DesktopLoadStringTable(const std::string &resourceFolder) {
    bool loaded = false;
    DefaultTable(&loaded).Load(resourceFolder + "/" + kDesktopStringTableName);
}
