#pragma once
#include <string>

namespace testkit {

// A fresh folder under the system's temporary folder, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &Path() const { return mPath; }
    // Path of a file inside the folder.
    std::string File(const std::string &name) const { return mPath + "/" + name; }
    // Writes bytes to name (folders created as needed); returns the full path.
    std::string Write(const std::string &name, const std::string &bytes) const;

private:
    std::string mPath;
};

std::string ReadWholeFile(const std::string &path);

}  // namespace testkit
