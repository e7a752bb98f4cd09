// Reads every entry of a generated archive of more than 50 MB through the
// file system, beside raw zlib (inflate and one CRC of each entry's
// compressed bytes, held in memory) and Info-ZIP's "unzip -p" of the same
// file. Run by tools/fsbench.sh, which installs unzip and prints the ratios.
#include <benchmark/benchmark.h>
#include <minizip/unzip.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kit/TempDir.h"
#include "sdk/Framework/xo/ZipMaker.h"
#include "xo/xoFileSystemLocal.h"

namespace {

struct Archive {
    // The archive's folder, removed with it when the run ends.
    testkit::TempDir folder;
    std::string dir, path;
    std::vector<std::string> names;
    long long bytes = 0;
};

// 300 entries of 384 KB (about 60 MiB packed): a third random bytes, the rest text-like, in nested folders.
const Archive &TheArchive() {
    static Archive a;
    static const bool made = [](Archive &r) {
        r.dir = r.folder.Path();
        r.path = r.dir + "/bench.pkz";
        std::mt19937 rng(1234);
        std::vector<zipmaker::Entry> entries;
        const char *words[] = {"monster ", "camera ", "path ", "Level ", "texture ", "sound ", "0.25 ", "\n"};
        for (int i = 0; i < 300; i++) {
            std::string data(384 * 1024, '\0');
            if (i % 3 == 0) {
                for (char &c : data) c = char(rng());
            } else {
                size_t at = 0;
                while (at < data.size()) {
                    const char *w = words[rng() % 8];
                    for (; *w && at < data.size(); w++) data[at++] = *w;
                }
            }
            std::string name = "Folder" + std::to_string(i % 7) + "/sub" + std::to_string(i % 3) + "/entry" +
                               std::to_string(i) + (i % 2 ? ".DAT" : ".txt");
            r.bytes += (long long)data.size();
            r.names.push_back(name);
            entries.push_back({name, std::move(data), i % 5 != 4});
        }
        if (!zipmaker::Write(r.path, entries, 6)) abort();
        return true;
    }(a);
    (void)made;
    return a;
}

void BM_FileSystemReadEveryEntry(benchmark::State &state) {
    const Archive &a = TheArchive();
    vesk::xoFileSystemLocal fs;
    fs.Init(a.dir.c_str());
    for (auto _ : state) {
        long long total = 0;
        for (const std::string &name : a.names) {
            void *buf = nullptr;
            int len = fs.ReadFile(name.c_str(), &buf);
            if (len < 0) state.SkipWithError("entry missing");
            total += len;
            fs.FreeFile(buf);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * a.bytes);
    FILE *f = fopen(a.path.c_str(), "rb");
    fseek(f, 0, SEEK_END);
    state.counters["archive_MB"] = double(ftell(f)) / 1e6;
    fclose(f);
    fs.Shutdown(false);
}
BENCHMARK(BM_FileSystemReadEveryEntry)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Each entry's compressed bytes as they lie in the archive, with what the
// directory says of them.
struct RawEntry {
    std::string packed;
    unsigned long size = 0, crc = 0;
    int method = 0;
};

const std::vector<RawEntry> &RawEntries() {
    static std::vector<RawEntry> entries = [] {
        std::vector<RawEntry> r;
        unzFile uf = unzOpen(TheArchive().path.c_str());
        if (!uf) abort();
        for (int rc = unzGoToFirstFile(uf); rc == UNZ_OK; rc = unzGoToNextFile(uf)) {
            unz_file_info info;
            if (unzGetCurrentFileInfo(uf, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) abort();
            RawEntry e;
            e.size = info.uncompressed_size;
            e.crc = info.crc;
            int level = 0;
            if (unzOpenCurrentFile2(uf, &e.method, &level, 1) != UNZ_OK) abort();
            e.packed.resize(info.compressed_size);
            if (unzReadCurrentFile(uf, &e.packed[0], unsigned(e.packed.size())) != int(e.packed.size())) abort();
            unzCloseCurrentFile(uf);
            r.push_back(std::move(e));
        }
        unzClose(uf);
        return r;
    }();
    return entries;
}

// The floor the file system is measured against: raw inflate (a copy for a
// stored entry) into a buffer of the entry's size, and one CRC.
void BM_RawZlibEveryEntry(benchmark::State &state) {
    const std::vector<RawEntry> &entries = RawEntries();
    std::vector<unsigned char> out;
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) abort();
    for (auto _ : state) {
        for (const RawEntry &e : entries) {
            out.resize(e.size);
            if (e.method == 0) {
                memcpy(out.data(), e.packed.data(), e.size);
            } else {
                inflateReset(&z);
                z.next_in = (Bytef *)e.packed.data();
                z.avail_in = uInt(e.packed.size());
                z.next_out = out.data();
                z.avail_out = uInt(out.size());
                if (inflate(&z, Z_FINISH) != Z_STREAM_END) state.SkipWithError("inflate failed");
            }
            if (crc32(0, out.data(), uInt(e.size)) != e.crc) state.SkipWithError("CRC mismatch");
            benchmark::DoNotOptimize(out.data());
        }
    }
    inflateEnd(&z);
    state.SetBytesProcessed(state.iterations() * TheArchive().bytes);
}
BENCHMARK(BM_RawZlibEveryEntry)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_InfoZipUnzipP(benchmark::State &state) {
    const Archive &a = TheArchive();
    if (system("command -v unzip >/dev/null 2>&1") != 0) {
        state.SkipWithError("unzip is not installed (tools/fsbench.sh installs it)");
        return;
    }
    std::string cmd = "unzip -p '" + a.path + "' > /dev/null";
    for (auto _ : state)
        if (system(cmd.c_str()) != 0) state.SkipWithError("unzip -p failed");
    state.SetBytesProcessed(state.iterations() * a.bytes);
}
BENCHMARK(BM_InfoZipUnzipP)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
