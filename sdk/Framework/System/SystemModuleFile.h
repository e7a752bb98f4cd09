#pragma once
#include <boost/shared_ptr.hpp>
#include <string>

#include "System/SystemModule.h"

// Whole-file reads through the core file system, and the two base folders:
// the resource folder the content is read from and the documents folder
// saved files go to.
class SystemModuleFile : public SystemModule {
public:
    // Makes the platform's module and stores it in gFile (replacing any
    // earlier one); answers whether gFile holds a module.
    static bool Create();

    // Sets the resource folder (with its trailing '/') and brings up the
    // file system over it; also settles the write path.
    virtual void SetBasePath(const std::string &path) = 0;
    // Exactly the string last given to SetBasePath.
    virtual const std::string &GetBasePath() const = 0;
    // The documents folder with a trailing '/', or empty when there is none
    // (nothing is then saved).
    virtual const std::string &GetBaseWritePath() const = 0;
    // Reads name (relative to the base path; loose files first, then the
    // archives) into a new buffer with one extra zero byte at the end. When
    // size is given it receives the length. A missing file answers null and -1.
    virtual void *LoadFile(const std::string &name, int *size) = 0;
    // Hands back a buffer from LoadFile.
    virtual void FreeFile(void *buffer) = 0;
    // One name for the file name reaches, the same for every spelling of it
    // ("./a.pvr", "a.PVR" where archive entries match in any case); empty
    // when there is none. Nothing is read. Without a file system of its own
    // a module takes every name as a file of its own.
    virtual std::string FileIdentity(const std::string &name) { return name; }
    // The length of the file name reaches, found without reading it (an
    // archive's entry is not inflated); -1 when there is none, or when the
    // module cannot tell without reading.
    virtual int FileSize(const std::string &name) { return -1; }
};

extern boost::shared_ptr<SystemModuleFile> gFile;

// A whole file read through gFile, handed back to the module that read it
// when this goes.
class LoadedFile {
public:
    explicit LoadedFile(const std::string &name);
    ~LoadedFile() { Release(); }
    LoadedFile(const LoadedFile &) = delete;
    LoadedFile &operator=(const LoadedFile &) = delete;

    // Whether the file was read; an empty file is read but holds no bytes.
    bool Found() const { return mBuffer != nullptr; }
    const unsigned char *Data() const { return static_cast<const unsigned char *>(mBuffer); }
    // Mutable bytes, for loaders that mark what they have read.
    unsigned char *MutableData() { return static_cast<unsigned char *>(mBuffer); }
    size_t Size() const { return mSize; }
    // The bytes as text: ends with the zero LoadFile adds; "" when not found.
    const char *Text() const { return mBuffer ? static_cast<const char *>(mBuffer) : ""; }
    void Release();

private:
    boost::shared_ptr<SystemModuleFile> mModule;
    void *mBuffer = nullptr;
    size_t mSize = 0;
};
