/*
 * Records a variable's old state before each change and plays the records back on destruction.
 */
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

namespace testkit {

// Sets or unsets environment variables for one test and restores them.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

    void Set(const char *name, const char *value) {
        Save(name);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        // Newest first: a variable holding "a", set to "b" and then "c", goes back to "b", then to
        // "a".
        for (auto it = mSaved.rbegin(); it != mSaved.rend(); ++it) {
            if (it->had)
                setenv(it->name.c_str(), it->value.c_str(), 1);
            else
                unsetenv(it->name.c_str());
        }
    }

private:
    void Save(const char *name) {
        const char *old = getenv(name);
        // Copied at once, since a later setenv may invalidate getenv's pointer; had tells an unset
        // variable from an empty one.
        mSaved.push_back({name, old != nullptr, old ? old : ""});
    }
    struct Saved {
        std::string name;
        bool had;
        std::string value;
    };
    std::vector<Saved> mSaved;
};

}  // namespace testkit
