// Hostile content at full size, as the engine meets it:
//  - a ".xan" of 1,000,000 empty records (280 MB), read by the animation
//    group from memory: the file system itself refuses a file that large;
//  - a vertex-animation file of 256 MB of zeros under a frame count that
//    fills it, packed into a small archive and read through the file module
//    by a model, which refuses it.
// Peak memory of the second: /usr/bin/time -v with
// --benchmark_filter=VertexAnimation.
#include <benchmark/benchmark.h>
#include <minizip/zip.h>
#include <unistd.h>

#include <boost/shared_array.hpp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/ModelMdl.h"
#include "Engine/Properties.h"
#include "Engine/XAnimGroup.h"
#include "System/SystemModuleFileDesktop.h"
#include "Util/Log.h"
#include "xo/xoFileSystem.h"

namespace {

const unsigned kRecords = 1000000;

// The magic, then kRecords records named anim0000000... with no keys.
boost::shared_array<unsigned char> MillionRecords(unsigned &size) {
    size = kXAnimMagicSize + kRecords * kXAnimRecordHeaderSize;
    boost::shared_array<unsigned char> block(new unsigned char[size]());
    for (unsigned i = 0; i < kRecords; ++i)
        snprintf(reinterpret_cast<char *>(block.get()) + kXAnimMagicSize + size_t(i) * kXAnimRecordHeaderSize,
                 kXAnimNameSize, "anim%07u", i);
    return block;
}

void BM_XanLoadMillionRecords(benchmark::State &state) {
    unsigned size = 0;
    boost::shared_array<unsigned char> block = MillionRecords(size);
    for (auto _ : state) {
        memcpy(block.get(), XANIM_FILE_VERSION, kXAnimMagicSize);  // a group wipes it once read
        XAnimGroup group(block, size);
        if (group.Count() != kRecords) state.SkipWithError("records lost");
    }
    state.counters["records"] = kRecords;
}
BENCHMARK(BM_XanLoadMillionRecords)->Unit(benchmark::kMillisecond)->Iterations(3);

// An archive holding zeros.anm: a frame count of (256 MB - 4) / 4, then zeros.
std::string ZerosArchive() {
    char tmpl[] = "/tmp/tolvane-hostile-XXXXXX";
    if (!mkdtemp(tmpl)) abort();
    std::string dir = tmpl;
    zipFile zf = zipOpen((dir + "/zeros.pkz").c_str(), APPEND_STATUS_CREATE);
    zip_fileinfo info = {};
    if (!zf || zipOpenNewFileInZip(zf, "zeros.anm", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9) != ZIP_OK)
        abort();
    const size_t total = size_t(vesk::kMaxContentFileSize);
    std::vector<unsigned char> chunk(1 << 20, 0);
    unsigned frames = unsigned((total - 4) / 4);
    for (int i = 0; i < 4; ++i) chunk[i] = (unsigned char)(frames >> (8 * i));
    for (size_t done = 0; done < total; done += chunk.size()) {
        if (zipWriteInFileInZip(zf, chunk.data(), unsigned(chunk.size())) != ZIP_OK) abort();
        if (done == 0) memset(chunk.data(), 0, 4);
    }
    if (zipCloseFileInZip(zf) != ZIP_OK || zipClose(zf, nullptr) != ZIP_OK) abort();
    return dir;
}

void BM_VertexAnimationOfZeros(benchmark::State &state) {
    std::string dir = ZerosArchive();
    SetLogEnabled(false);  // the refusals are expected
    gFile.reset(new SystemModuleFileDesktop);
    gFile->SetBasePath(dir);
    Properties props;
    props.Set("name", "victim");
    ModelMdl model(props);
    for (auto _ : state) {
        model.AddAnimation("zeros", "zeros.anm");
        if (model.HasAnimation("zeros")) state.SkipWithError("the animation was accepted");
    }
    SetLogEnabled(true);
    gFile.reset();
    vesk::fileSystem->Shutdown(false);
    std::string archive = dir + "/zeros.pkz";
    FILE *f = fopen(archive.c_str(), "rb");
    if (f) {
        fseek(f, 0, SEEK_END);
        state.counters["archive_KB"] = double(ftell(f)) / 1024.0;
        fclose(f);
    }
    unlink(archive.c_str());
    rmdir(dir.c_str());
}
BENCHMARK(BM_VertexAnimationOfZeros)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
