// Reads arbitrary bytes as the challenge results file over three challenges,
// checks what it applied, and saves and reads the results again: the second
// reading must give the same.
#include <dirent.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "ScratchFolder.h"
#include "Util/Log.h"
#include "code/game/challenge/ChallengeRecord.h"

namespace {

// The identities of the committed seeds: title, level and difficulty.
Challenge::ChallengeList MakeList() {
    Challenge::ChallengeList list;
    const char *const titles[] = {"First", "Second", "Third"};
    for (const char *title : titles) {
        std::unique_ptr<Challenge::Challenge> c(new Challenge::Challenge);
        c->title = title;
        c->level = "level1";
        c->difficulty = "cadet";
        list.push_back(std::move(c));
    }
    return list;
}

// A file past its bound is set aside beside itself: the copies are cleared
// after each input, so a long run leaves the folder as it found it.
void ClearSetAside(const std::string &folder) {
    DIR *dir = opendir(folder.c_str());
    if (!dir) return;
    while (dirent *entry = readdir(dir))
        if (strncmp(entry->d_name, "challenges.damaged-", 19) == 0) unlink((folder + "/" + entry->d_name).c_str());
    closedir(dir);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::string folder = (SetLogEnabled(false), fuzzkit::Scratch("results"));
    ClearSetAside(folder);
    const std::string path = folder + "/challenges", copy = folder + "/copy";
    FILE *f = fopen(path.c_str(), "wb");
    if (!f || fwrite(data, 1, size, f) != size || fclose(f) != 0) std::abort();

    Challenge::ChallengeList list = MakeList();
    Challenge::LoadResults(path, list);
    // A damaged field without its NUL reads to the field's end (64 bytes); a
    // save keeps at most 63 of them.
    for (const auto &c : list)
        if (c->subtitle.size() > 64 || c->subtitle.find('\0') != std::string::npos) std::abort();
    if (!Challenge::SaveResults(copy, list)) std::abort();
    Challenge::ChallengeList again = MakeList();
    Challenge::LoadResults(copy, again);
    for (size_t i = 0; i < list.size(); ++i)
        if (again[i]->IsComplete() != list[i]->IsComplete() || again[i]->subtitle != list[i]->subtitle.substr(0, 63))
            std::abort();
    return 0;
}
