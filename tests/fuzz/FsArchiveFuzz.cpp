// Mounts one archive made of the fuzzer's bytes and reads every entry it
// declares, whole and through seeks. Run by tools/fuzz.sh FsArchiveFuzz RUNS.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "xo/xoFile.h"
#include "Util/Log.h"
#include "xo/xoFileSystemLocal.h"
#include "ScratchFolder.h"

namespace {
std::string gDir;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    gDir = fuzzkit::Scratch("archive");
    // The file system reports every damaged archive; keep the fuzzer's output readable.
    SetLogEnabled(false);
    if (!freopen("/dev/null", "w", stdout)) abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string path = gDir + "/fuzz.pkz";
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) abort();
    if (size) fwrite(data, 1, size, f);
    fclose(f);

    vesk::xoFileSystemLocal fs;
    fs.Init(gDir.c_str());
    for (const vesk::searchNode_t *sp = fs.GetSearchList(); sp; sp = sp->next) {
        if (!sp->pack) continue;
        for (int i = 0, opened = 0; i < sp->pack->numEntries && i < 64; i++) {
            const char *name = sp->pack->entries[i].name.c_str();
            if (!name[0]) continue;
            void *buf = nullptr;
            int len = fs.ReadFile(name, &buf);
            if (len >= 0 && ((const char *)buf)[len] != '\0') abort();
            fs.FreeFile(buf);
            if (opened++ >= 2) continue;  // seeks on the first entries only: each reopens the archive
            vesk::xoFile *file = fs.OpenFileRead(name);
            if (!file) continue;
            char scratch[256];
            file->Read(scratch, sizeof(scratch));
            file->Seek(3, vesk::SEEK_FROM_START);
            file->Read(scratch, 17);
            file->Seek(-2, vesk::SEEK_FROM_CURRENT);
            file->Seek(1, vesk::SEEK_FROM_END);
            file->Read(scratch, sizeof(scratch));
            fs.CloseFile(file);
        }
    }
    vesk::xoFileList *list = fs.ListFiles("", "|", true);
    fs.FreeFileList(list);
    fs.Shutdown(false);
    return 0;
}
