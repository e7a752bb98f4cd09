#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "System/SystemModuleFile.h"

namespace testkit {

// A file module over files kept in memory, counting reads; installs itself
// as gFile while it lives and puts the previous module back after.
class MemoryFiles : public SystemModuleFile {
public:
    MemoryFiles();
    ~MemoryFiles() override;

    void Add(const std::string &name, const std::vector<uint8_t> &bytes) { mFiles[name] = bytes; }
    void Add(const std::string &name, const std::string &text) { mFiles[name].assign(text.begin(), text.end()); }
    void Remove(const std::string &name) { mFiles.erase(name); }
    bool Has(const std::string &name) const { return mFiles.count(name) != 0; }
    int Reads(const std::string &name) const;
    // Every name asked for, in order, found or not.
    const std::vector<std::string> &Loads() const { return mLoads; }
    // How often FreeFile was handed a null buffer.
    int NullFrees() const { return mNullFrees; }
    // How many buffers came back.
    int Frees() const { return mFrees; }

    void Tick() override {}
    void SetBasePath(const std::string &path) override { mBase = path; }
    const std::string &GetBasePath() const override { return mBase; }
    const std::string &GetBaseWritePath() const override { return mBase; }
    void *LoadFile(const std::string &name, int *size) override;
    void FreeFile(void *buffer) override;
    // Each name is a file of its own.
    std::string FileIdentity(const std::string &name) override { return Has(name) ? name : std::string(); }
    int FileSize(const std::string &name) override {
        auto file = mFiles.find(name);
        return file == mFiles.end() ? -1 : int(file->second.size());
    }

private:
    std::map<std::string, std::vector<uint8_t>> mFiles;
    std::vector<std::string> mLoads;
    int mNullFrees = 0;
    int mFrees = 0;
    std::string mBase;
    boost::shared_ptr<SystemModuleFile> mPrevious;
};

}  // namespace testkit
