/*
 * Keeps typed settings in a map guarded by one mutex and moves them to and from a JSON-like text
 * file. Open reads the file and Parse runs the Reader over it; from then on the getters and Set
 * work on memory alone. Set marks the store dirty when something really changes, and Synchronize
 * turns a dirty map into text and writes it. Text the Reader refuses is treated as a damaged file,
 * so a change to the writer functions needs a matching one there. Nothing is written on
 * destruction, so a change not followed by Synchronize is lost with the process.
 */
#include "Target/desktop/UserDefaults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "Target/desktop/DesktopFileWrite.h"
#include "Target/desktop/DesktopFolders.h"
#include "Util/Log.h"
#include "xo/xoFileSystem.h"

const char *const UserDefaults::kFileName = "userdefaults.json";

UserDefaultValue UserDefaultValue::Number(double value) {
    UserDefaultValue v;
    v.mType = kNumber;
    v.mNumber = value;
    return v;
}

UserDefaultValue UserDefaultValue::Bool(bool value) {
    UserDefaultValue v;
    v.mType = kBool;
    v.mNumber = value ? 1.0 : 0.0;
    return v;
}

UserDefaultValue UserDefaultValue::String(const std::string &value) {
    UserDefaultValue v;
    v.mType = kString;
    v.mString = value;
    return v;
}

UserDefaultValue UserDefaultValue::Dict(const Dictionary &value) {
    UserDefaultValue v;
    v.mType = kDictionary;
    v.mDictionary = value;
    return v;
}

double UserDefaultValue::AsNumber(double fallback) const {
    return (mType == kNumber || mType == kBool) ? mNumber : fallback;
}

bool UserDefaultValue::AsBool(bool fallback) const {
    return (mType == kNumber || mType == kBool) ? mNumber != 0.0 : fallback;
}

std::string UserDefaultValue::AsString(const std::string &fallback) const {
    return mType == kString ? mString : fallback;
}

// Types must match before contents are compared, so Bool(true) and Number(1) differ though both
// hold 1.0, and Set counts such a swap as a change. Two kNone values are equal.
bool UserDefaultValue::operator==(const UserDefaultValue &other) const {
    if (mType != other.mType) return false;
    switch (mType) {
    case kNumber:
    case kBool:
        return mNumber == other.mNumber;
    case kString:
        return mString == other.mString;
    case kDictionary:
        return mDictionary == other.mDictionary;
    default:
        return true;
    }
}

namespace {

// Walks nested dictionaries too. An infinity or NaN would be printed by %.17g as a word such as
// inf, which ReadValue refuses, and that would make the whole saved file unreadable.
bool AllFinite(const UserDefaultValue &value) {
    if (value.GetType() == UserDefaultValue::kNumber) return std::isfinite(value.AsNumber());
    if (value.GetType() != UserDefaultValue::kDictionary) return true;
    for (const auto &entry : value.AsDictionary())
        if (!AllFinite(entry.second)) return false;
    return true;
}

void WriteString(std::string &out, const std::string &text) {
    out += '"';
    // Read as unsigned so that UTF-8 bytes from 0x80 up are not negative; as signed chars they
    // would pass the c < 0x20 test below and be escaped.
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += char(c);
            }
        }
    }
    out += '"';
}

void WriteDictionary(std::string &out, const UserDefaultValue::Dictionary &values, int depth);

void WriteValue(std::string &out, const UserDefaultValue &value, int depth) {
    switch (value.GetType()) {
    case UserDefaultValue::kNumber: {
        char buf[40];
        // Seventeen significant digits bring a double back exactly: 0.1 is written as
        // 0.10000000000000001 and reads as the same value.
        snprintf(buf, sizeof buf, "%.17g", value.AsNumber());
        out += buf;
        break;
    }
    case UserDefaultValue::kBool: out += value.AsBool() ? "true" : "false"; break;
    case UserDefaultValue::kString: WriteString(out, value.AsString()); break;
    case UserDefaultValue::kDictionary: WriteDictionary(out, value.AsDictionary(), depth + 1); break;
    default: out += "null"; break;
    }
}

// The map is ordered by key, so the order of the Set calls does not affect the text. At depth 0
// entries are indented by 2 spaces and the closing brace by 0; at depth 1 by 4 and 2. An empty
// dictionary stays {} on one line.
void WriteDictionary(std::string &out, const UserDefaultValue::Dictionary &values, int depth) {
    out += "{";
    bool first = true;
    for (const auto &entry : values) {
        out += first ? "\n" : ",\n";
        first = false;
        out.append(size_t(depth + 1) * 2, ' ');
        WriteString(out, entry.first);
        out += ": ";
        WriteValue(out, entry.second, depth);
    }
    if (!first) {
        out += "\n";
        out.append(size_t(depth) * 2, ' ');
    }
    out += "}";
}

// A strict reader of the text the writer makes (a subset of JSON: objects,
// numbers, strings, true, false). Nesting is bounded so a hostile file
// cannot exhaust the stack.
class Reader {
public:
    explicit Reader(const std::string &text) : s(text) {}

    bool ReadTop(UserDefaultValue::Dictionary &out) {
        SkipSpace();
        if (!ReadDictionary(out, 0)) return false;
        SkipSpace();
        return i == s.size();
    }

private:
    // The top dictionary is depth 0, so up to 32 further levels can be opened inside it.
    static const int kMaxDepth = 32;

    void SkipSpace() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t')) ++i;
    }

    bool Expect(char c) {
        SkipSpace();
        if (i >= s.size() || s[i] != c) return false;
        ++i;
        return true;
    }

    bool ReadString(std::string &out) {
        if (!Expect('"')) return false;
        out.clear();
        while (i < s.size()) {
            char c = s[i++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return false;
            // Tested before a byte is added and after the closing quote is looked for, so a string
            // of exactly 4096 bytes passes and one more byte fails. The size is that of the
            // decoded text, not of its escapes.
            if (out.size() >= UserDefaults::kMaxStringBytes) return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i >= s.size()) return false;
            char e = s[i++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'u': {
                if (i + 4 > s.size()) return false;
                unsigned code = 0;
                for (int k = 0; k < 4; ++k) {
                    char h = s[i++];
                    code <<= 4;
                    if (h >= '0' && h <= '9') code |= unsigned(h - '0');
                    else if (h >= 'a' && h <= 'f') code |= unsigned(h - 'a' + 10);
                    else if (h >= 'A' && h <= 'F') code |= unsigned(h - 'A' + 10);
                    else return false;
                }
                // Only what the writer escapes comes back; wider code points are stored as UTF-8 bytes.
                if (code >= 0x80) return false;
                out += char(code);
                break;
            }
            default: return false;
            }
        }
        return false;
    }

    bool ReadValue(UserDefaultValue &out, int depth) {
        SkipSpace();
        if (i >= s.size()) return false;
        char c = s[i];
        if (c == '"') {
            std::string text;
            if (!ReadString(text)) return false;
            out = UserDefaultValue::String(text);
            return true;
        }
        if (c == '{') {
            UserDefaultValue::Dictionary dict;
            if (!ReadDictionary(dict, depth + 1)) return false;
            out = UserDefaultValue::Dict(dict);
            return true;
        }
        // compare clips its range to the end of the text, so a cut-off word such as tru fails to
        // match instead of being read past the end.
        if (s.compare(i, 4, "true") == 0) {
            i += 4;
            out = UserDefaultValue::Bool(true);
            return true;
        }
        if (s.compare(i, 5, "false") == 0) {
            i += 5;
            out = UserDefaultValue::Bool(false);
            return true;
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            // The run is gathered loosely and strtod judges it: 1-2 is taken whole, but strtod
            // stops after the 1, so end falls short and the value is refused. 1e999 is consumed
            // whole yet comes back infinite, and is refused too.
            size_t start = i;
            while (i < s.size() && strchr("+-.eE0123456789", s[i])) ++i;
            std::string number = s.substr(start, i - start);
            char *end = nullptr;
            errno = 0;
            double value = strtod(number.c_str(), &end);
            if (end != number.c_str() + number.size() || !std::isfinite(value)) return false;
            out = UserDefaultValue::Number(value);
            return true;
        }
        return false;
    }

    bool ReadDictionary(UserDefaultValue::Dictionary &out, int depth) {
        if (depth > kMaxDepth || !Expect('{')) return false;
        out.clear();
        SkipSpace();
        if (i < s.size() && s[i] == '}') {
            ++i;
            return true;
        }
        for (;;) {
            std::string key;
            SkipSpace();
            // The counter is never reset, so it runs across all nested dictionaries: the 8192nd
            // entry passes and the 8193rd fails. A repeated key counts each time and keeps its
            // last value.
            if (++entries > UserDefaults::kMaxEntries) return false;
            if (!ReadString(key) || !Expect(':')) return false;
            UserDefaultValue value;
            if (!ReadValue(value, depth)) return false;
            out[key] = value;
            SkipSpace();
            if (i >= s.size()) return false;
            char c = s[i++];
            if (c == '}') return true;
            if (c != ',') return false;
        }
    }

    // A reference, not a copy: the text must outlive the Reader, as it does inside Parse.
    const std::string &s;
    size_t i = 0;
    size_t entries = 0;
};

}  // namespace

std::string UserDefaults::Serialize(const UserDefaultValue::Dictionary &values) {
    std::string out;
    WriteDictionary(out, values, 0);
    out += "\n";
    return out;
}

bool UserDefaults::Parse(const std::string &text, UserDefaultValue::Dictionary &out) {
    // Read into a local and swapped in only on success, so out keeps its contents when the text is
    // refused.
    UserDefaultValue::Dictionary parsed;
    if (text.size() > kMaxFileBytes) return false;
    Reader reader(text);
    if (!reader.ReadTop(parsed)) return false;
    out.swap(parsed);
    return true;
}

UserDefaults &UserDefaults::Standard() {
    // The initialiser runs once even when several threads arrive together, and the store is never
    // deleted, so code running during program exit can still use it.
    static UserDefaults *store = [] {
        UserDefaults *s = new UserDefaults;
        std::string folder = DesktopDocumentsFolder();
        if (folder.empty())
            s->OpenWithoutFolder();
        else
            s->Open(folder + "/" + kFileName);
        return s;
    }();
    return *store;
}

namespace {

enum ReadOutcome { kReadMissing, kReadWhole, kReadFailed, kReadNotAFile, kReadTooLarge };

// Regular files only, never waiting on a FIFO or a device.
ReadOutcome ReadSettingsFile(const std::string &path, std::string &text) {
    int kind = vesk::OS_FILE_MISSING;
    FILE *file = vesk::Sys_OpenRegularFile(path.c_str(), "rb", &kind);
    if (!file) {
        // Only ENOENT means that nothing is saved yet. Another failure to open, such as a refused
        // permission, may hide a good file and counts as a failed read. errno has to be read
        // before another call can change it.
        if (kind == vesk::OS_FILE_MISSING && errno == ENOENT) return kReadMissing;
        return kind == vesk::OS_FILE_MISSING ? kReadFailed : kReadNotAFile;
    }
    struct stat info;
    if (fstat(fileno(file), &info) != 0) {
        fclose(file);
        return kReadFailed;
    }
    // Tested before the resize, so the file's size cannot ask for more than a megabyte of memory.
    if (info.st_size > off_t(UserDefaults::kMaxFileBytes)) {
        fclose(file);
        return kReadTooLarge;
    }
    text.resize(size_t(info.st_size));
    // The byte count must match the size and the next read must hit the end, so a file that shrank
    // or grew meanwhile counts as failed. An empty file passes as whole, but Parse then refuses
    // its text and Open tries to set it aside.
    const bool whole = fread(&text[0], 1, text.size(), file) == text.size() && fgetc(file) == EOF && !ferror(file);
    fclose(file);
    return whole ? kReadWhole : kReadFailed;
}

}  // namespace

void UserDefaults::Open(const std::string &path) {
    std::lock_guard<std::mutex> lock(mMutex);
    mPath = path;
    mValues.clear();
    mDirty = false;
    mWritable = true;
    mNoFolder = false;
    if (path.empty()) return;
    std::string text;
    const char *problem = nullptr;
    switch (ReadSettingsFile(path, text)) {
    case kReadMissing: return;  // nothing saved yet
    case kReadWhole:
        if (Parse(text, mValues)) return;
        mValues.clear();
        problem = "are damaged";
        break;
    case kReadTooLarge: problem = "are larger than any settings file"; break;
    case kReadFailed:
        // Nothing wrong with the file, perhaps: left where it is, and left alone.
        mWritable = false;
        LogPrintf("ERROR: the saved settings '%s' cannot be read; starting from the defaults, and nothing is "
                  "saved over them\n",
                  path.c_str());
        return;
    case kReadNotAFile:
        // Nothing is stored in a FIFO or a device: there is no copy to keep.
        LogPrintf("ERROR: the saved settings '%s' are not a regular file; starting from the defaults\n",
                  path.c_str());
        return;
    }
    // The only copy of every unlock and record: set aside, never written over.
    int error = 0;
    // Once the old file has been moved, mWritable stays true and a later Synchronize can write a
    // fresh file at the same path.
    const std::string aside = SetFileAside(path, error);
    if (!aside.empty()) {
        LogPrintf("ERROR: the saved settings '%s' %s; kept as '%s', starting from the defaults\n", path.c_str(),
                  problem, aside.c_str());
        return;
    }
    // Left where it is, and left alone.
    mWritable = false;
    LogPrintf("ERROR: the saved settings '%s' %s and cannot be set aside (%s); starting from the defaults, and "
              "nothing is saved over them\n",
              path.c_str(), problem, strerror(error));
}

bool UserDefaults::HasKey(const std::string &key) const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mValues.count(key) != 0;
}

// Returns a copy made under the lock, so another thread's Set cannot change it in the caller's
// hands. A missing key gives a kNone value, which makes the typed getters answer their fallback.
UserDefaultValue UserDefaults::Get(const std::string &key) const {
    std::lock_guard<std::mutex> lock(mMutex);
    auto found = mValues.find(key);
    return found == mValues.end() ? UserDefaultValue() : found->second;
}

double UserDefaults::GetNumber(const std::string &key, double fallback) const { return Get(key).AsNumber(fallback); }

int UserDefaults::GetInteger(const std::string &key, int fallback) const {
    UserDefaultValue v = Get(key);
    if (v.GetType() != UserDefaultValue::kNumber && v.GetType() != UserDefaultValue::kBool) return fallback;
    double n = v.AsNumber();
    // Out-of-range values cannot be an int the caller meant.
    if (!(n > -2147483649.0 && n < 2147483648.0)) return fallback;
    // Truncates toward zero, which is why the limits above lie one past the int range:
    // 2147483647.9 passes and becomes 2147483647, while 2147483648 gives the fallback.
    return int(n);
}

bool UserDefaults::GetBool(const std::string &key, bool fallback) const { return Get(key).AsBool(fallback); }

std::string UserDefaults::GetString(const std::string &key, const std::string &fallback) const {
    return Get(key).AsString(fallback);
}

UserDefaultValue::Dictionary UserDefaults::GetDictionary(const std::string &key) const {
    return Get(key).AsDictionary();
}

bool UserDefaults::Set(const std::string &key, const UserDefaultValue &value) {
    if (!AllFinite(value)) return false;
    std::lock_guard<std::mutex> lock(mMutex);
    if (value.GetType() == UserDefaultValue::kNone) {
        // The erase stands first in the expression: with mDirty on the left, a store already dirty
        // would skip the removal. Removing a key that is not there leaves the flag as it was.
        mDirty = mValues.erase(key) != 0 || mDirty;
        return true;
    }
    // A new key starts as kNone, which differs from any value reaching this line, so it is marked
    // dirty. Storing an equal value leaves the flag alone and spares a write.
    UserDefaultValue &slot = mValues[key];
    if (slot != value) {
        slot = value;
        mDirty = true;
    }
    return true;
}

void UserDefaults::Remove(const std::string &key) { Set(key, UserDefaultValue()); }

void UserDefaults::OpenWithoutFolder() {
    // Open locks the mutex itself and clears mNoFolder, so the lock is taken and the flag set only
    // after it returns; locking first would deadlock.
    Open(std::string());
    std::lock_guard<std::mutex> lock(mMutex);
    mNoFolder = true;
}

bool UserDefaults::Synchronize() {
    std::lock_guard<std::mutex> lock(mMutex);
    // Tested before the empty path below, which would answer true in this mode as well.
    if (mDirty && mNoFolder) {
        // Said for each change refused; the change is kept in memory.
        LogPrintf("ERROR: cannot save the settings (no documents folder)\n");
        // Cleared so that a repeated call without a new change answers true and prints nothing.
        mDirty = false;
        return false;
    }
    if (!mDirty || mPath.empty()) return true;
    if (!mWritable) {
        LogPrintf("ERROR: cannot save the settings to '%s' (the file there could not be read; it is kept)\n",
                  mPath.c_str());
        return false;
    }
    // The lock is held through the write, so no Set can fall between making the text and clearing
    // mDirty and be taken for saved. If the write fails, mDirty stays set and the next call tries
    // again.
    const std::string text = Serialize(mValues);
    std::string reason;
    if (!WriteFileAtomically(mPath, text.data(), text.size(), &reason)) {
        LogPrintf("ERROR: cannot save the settings to '%s' (%s)\n", mPath.c_str(), reason.c_str());
        return false;
    }
    mDirty = false;
    return true;
}
