/*
 * Holds the global file module and the scoped file buffer, which shares ownership of its module so
 * that FreeFile can still be called later.
 */
#include "System/SystemModuleFile.h"

boost::shared_ptr<SystemModuleFile> gFile;

LoadedFile::LoadedFile(const std::string &name) : mModule(gFile) {
    if (!mModule) return;
    int length = -1;
    mBuffer = mModule->LoadFile(name, &length);
    if (mBuffer && length >= 0)
        mSize = size_t(length);
    else
        Release();
}

void LoadedFile::Release() {
    if (mBuffer && mModule) mModule->FreeFile(mBuffer);
    mBuffer = nullptr;
    mSize = 0;
}
