#pragma once
#include <map>
#include <mutex>
#include <string>

// One stored setting: a number, a bool, a string or a dictionary of values.
class UserDefaultValue {
public:
    enum Type { kNone, kNumber, kBool, kString, kDictionary };
    typedef std::map<std::string, UserDefaultValue> Dictionary;

    UserDefaultValue() {}
    static UserDefaultValue Number(double value);
    static UserDefaultValue Bool(bool value);
    static UserDefaultValue String(const std::string &value);
    static UserDefaultValue Dict(const Dictionary &value);

    Type GetType() const { return mType; }
    // Numbers and bools read as each other (a bool is 0 or 1); other types give the fallback.
    double AsNumber(double fallback = 0.0) const;
    bool AsBool(bool fallback = false) const;
    std::string AsString(const std::string &fallback = std::string()) const;
    const Dictionary &AsDictionary() const { return mDictionary; }

    bool operator==(const UserDefaultValue &other) const;
    bool operator!=(const UserDefaultValue &other) const { return !(*this == other); }

private:
    Type mType = kNone;
    double mNumber = 0.0;
    std::string mString;
    Dictionary mDictionary;
};

// The per-user settings store: typed values by key in a small file in the
// documents folder. Safe to use from any thread. Changes stay in memory
// until Synchronize writes the whole store to a temporary file and renames
// it over the old one, so a crash mid-write keeps the previous file.
class UserDefaults {
public:
    UserDefaults() {}
    UserDefaults(const UserDefaults &) = delete;
    UserDefaults &operator=(const UserDefaults &) = delete;

    // The program's store, opened on first use from the documents folder.
    static UserDefaults &Standard();
    // File name of the store inside the documents folder.
    static const char *const kFileName;
    // What a settings file may hold: at most kMaxFileBytes in all, each key
    // and string at most kMaxStringBytes and kMaxEntries values in all
    // (those inside dictionaries included). The game's own settings are a
    // few kilobytes; a file past any bound reads as damaged.
    static constexpr size_t kMaxFileBytes = size_t(1) << 20;
    static constexpr size_t kMaxStringBytes = 4096;
    static constexpr size_t kMaxEntries = 8192;

    // Forgets what is held and reads path. A missing file is an empty store.
    // A damaged one is renamed beside itself (".damaged-" and the time),
    // reported, and the store starts empty; one that cannot be moved, or
    // cannot be read at all, is never written over. An empty path keeps the
    // store in memory only.
    void Open(const std::string &path);
    // In memory only because there is no folder to save in: each save of a
    // change is refused with an error line, as a failed write is.
    void OpenWithoutFolder();
    const std::string &Path() const { return mPath; }

    bool HasKey(const std::string &key) const;
    UserDefaultValue Get(const std::string &key) const;
    double GetNumber(const std::string &key, double fallback = 0.0) const;
    int GetInteger(const std::string &key, int fallback = 0) const;
    bool GetBool(const std::string &key, bool fallback = false) const;
    std::string GetString(const std::string &key, const std::string &fallback = std::string()) const;
    UserDefaultValue::Dictionary GetDictionary(const std::string &key) const;

    // A number that is not finite is refused (answers false) and nothing changes.
    bool Set(const std::string &key, const UserDefaultValue &value);
    bool SetNumber(const std::string &key, double value) { return Set(key, UserDefaultValue::Number(value)); }
    bool SetBool(const std::string &key, bool value) { return Set(key, UserDefaultValue::Bool(value)); }
    bool SetString(const std::string &key, const std::string &value) {
        return Set(key, UserDefaultValue::String(value));
    }
    bool SetDictionary(const std::string &key, const UserDefaultValue::Dictionary &value) {
        return Set(key, UserDefaultValue::Dict(value));
    }
    void Remove(const std::string &key);

    // Writes the store when it changed since the last write. False, with the
    // reason printed, when it could not be written; the old file stays.
    bool Synchronize();

    // The text form of a store and its reader (false for damaged text).
    static std::string Serialize(const UserDefaultValue::Dictionary &values);
    static bool Parse(const std::string &text, UserDefaultValue::Dictionary &out);

private:
    mutable std::mutex mMutex;
    std::string mPath;
    UserDefaultValue::Dictionary mValues;
    bool mDirty = false;
    // Opened without a folder to save in (OpenWithoutFolder).
    bool mNoFolder = false;
    // False while a file this store could not read or set aside sits at mPath.
    bool mWritable = true;
};
