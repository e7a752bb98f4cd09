/*
 * Loads hand out separate heap copies of the stored bytes, which come back through FreeFile.
 */
#include "kit/MemoryFiles.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace testkit {

namespace {
// Installed through a shared pointer that doesn't own the fixture's object.
void NoDelete(SystemModuleFile *) {}
}  // namespace

// Overlapping instances must end in reverse order, since each restores the module it found.
MemoryFiles::MemoryFiles() : mPrevious(gFile) { gFile.reset(this, NoDelete); }

MemoryFiles::~MemoryFiles() { gFile = mPrevious; }

// Failed loads count too: LoadFile logs the name before looking it up.
int MemoryFiles::Reads(const std::string &name) const {
    return int(std::count(mLoads.begin(), mLoads.end(), name));
}

void *MemoryFiles::LoadFile(const std::string &name, int *size) {
    mLoads.push_back(name);
    auto it = mFiles.find(name);
    if (it == mFiles.end()) {
        if (size) *size = -1;
        return nullptr;
    }
    // The extra zero byte ends text and stays out of size: 3 bytes take 4, none take 1.
    char *buffer = static_cast<char *>(calloc(it->second.size() + 1, 1));
    if (!it->second.empty()) memcpy(buffer, it->second.data(), it->second.size());
    if (size) *size = int(it->second.size());
    return buffer;
}

void MemoryFiles::FreeFile(void *buffer) {
    // free ignores null, so such a call is merely counted.
    if (!buffer) ++mNullFrees;
    else ++mFrees;
    free(buffer);
}

}  // namespace testkit
