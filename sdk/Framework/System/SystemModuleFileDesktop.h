/*
 * Desktop file access that passes reads and frees on to one shared file system object and adds
 * only the two folder strings as state. SetBasePath fills both and starts that file system, so it
 * has to run before any load.
 */
#pragma once
#include "System/SystemModuleFile.h"

// The file module over the core file system and the desktop's documents
// folder.
class SystemModuleFileDesktop : public SystemModuleFile {
public:
    SystemModuleFileDesktop();
    ~SystemModuleFileDesktop() override;

    void Tick() override {}
    void SetBasePath(const std::string &path) override;
    const std::string &GetBasePath() const override { return mBasePath; }
    const std::string &GetBaseWritePath() const override { return mWritePath; }
    void *LoadFile(const std::string &name, int *size) override;
    void FreeFile(void *buffer) override;
    std::string FileIdentity(const std::string &name) override;
    int FileSize(const std::string &name) override;

private:
    std::string mBasePath;
    std::string mWritePath;
};
