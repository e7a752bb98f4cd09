#pragma once
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "System/SystemModuleFile.h"

namespace testkit {

// A file module that serves files from memory. While it lives it is gFile
// (the one before comes back after). Header-only, so fuzz targets can use it.
class MemoryFiles : public SystemModuleFile {
public:
    static boost::shared_ptr<MemoryFiles> Install() {
        boost::shared_ptr<MemoryFiles> files(new MemoryFiles);
        files->mPrevious = gFile;
        gFile = files;
        return files;
    }
    // Puts gFile back as it was before Install.
    void Uninstall() {
        if (gFile.get() == this) gFile = mPrevious;
        mPrevious.reset();
    }

    void Add(const std::string &name, const std::vector<uint8_t> &bytes) { mFiles[name] = bytes; }
    void Remove(const std::string &name) { mFiles.erase(name); }
    // Buffers handed out and not yet freed.
    int Outstanding() const { return mOutstanding; }
    int Loads() const { return mLoads; }

    void Tick() override {}
    void SetBasePath(const std::string &path) override { mBase = path; }
    const std::string &GetBasePath() const override { return mBase; }
    const std::string &GetBaseWritePath() const override { return mBase; }
    void *LoadFile(const std::string &name, int *size) override {
        ++mLoads;
        std::map<std::string, std::vector<uint8_t> >::const_iterator it = mFiles.find(name);
        if (it == mFiles.end()) {
            if (size) *size = -1;
            return nullptr;
        }
        unsigned char *buffer = static_cast<unsigned char *>(std::calloc(it->second.size() + 1, 1));
        if (!it->second.empty()) std::memcpy(buffer, it->second.data(), it->second.size());
        if (size) *size = int(it->second.size());
        ++mOutstanding;
        return buffer;
    }
    void FreeFile(void *buffer) override {
        if (!buffer) return;
        --mOutstanding;
        std::free(buffer);
    }

private:
    MemoryFiles() : mOutstanding(0), mLoads(0) {}

    boost::shared_ptr<SystemModuleFile> mPrevious;
    std::map<std::string, std::vector<uint8_t> > mFiles;
    std::string mBase;
    int mOutstanding;
    int mLoads;
};

}  // namespace testkit
