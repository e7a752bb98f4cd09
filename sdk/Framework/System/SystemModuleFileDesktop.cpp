#include "System/SystemModuleFileDesktop.h"

#include "Target/desktop/DesktopFolders.h"
#include "Target/desktop/DesktopStringTable.h"
#include "xo/xoFileSystem.h"

bool SystemModuleFile::Create() {
    gFile.reset(new SystemModuleFileDesktop());
    return gFile.get() != nullptr;
}

SystemModuleFileDesktop::SystemModuleFileDesktop() { mCreated = true; }

SystemModuleFileDesktop::~SystemModuleFileDesktop() {}

void SystemModuleFileDesktop::SetBasePath(const std::string &path) {
    mBasePath = path;
    // A new base replaces the old one instead of being searched before it.
    if (vesk::fileSystem->IsInitialized()) vesk::fileSystem->Shutdown(false);
    vesk::fileSystem->Init(path.c_str());
    // The strings are content of the new folder too.
    DesktopReloadStringTable();
    std::string documents = DesktopDocumentsFolder();
    // Without a documents folder nothing is saved: never into the content.
    mWritePath = documents.empty() ? std::string() : documents + "/";
}

void *SystemModuleFileDesktop::LoadFile(const std::string &name, int *size) {
    void *buffer = nullptr;
    int length = vesk::fileSystem->ReadFile(name.c_str(), &buffer, nullptr);
    if (size) *size = length;
    return buffer;
}

void SystemModuleFileDesktop::FreeFile(void *buffer) { vesk::fileSystem->FreeFile(buffer); }

std::string SystemModuleFileDesktop::FileIdentity(const std::string &name) {
    std::string identity;
    vesk::ContentFileIdentity(name.c_str(), identity);
    return identity;
}

int SystemModuleFileDesktop::FileSize(const std::string &name) {
    return vesk::fileSystem->ReadFile(name.c_str(), nullptr, nullptr);
}
