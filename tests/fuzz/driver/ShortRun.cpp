// Runs a fuzz target's entry point without libFuzzer, for the test suite:
// every seed once, then a fixed number of inputs made from the seeds by
// random edits (bit flips, bytes set or taken out, ranges copied, numbers
// made huge or not finite, dictionary words put in, seeds spliced). The
// same arguments always make the same inputs. Seeds come from folders and
// from files matching a pattern (the built content's own files, at their
// real sizes), each cut to the largest input. A failing input (a sanitizer
// report, an abort or a trap) is written to the working folder before the
// process dies, and its path printed. The target's scratch files go to a
// folder of this run (under $TMPDIR), removed however the run ends.
// A run without a seed, or without one of at least -min_seed bytes (for a
// target of large inputs), fails at once: it would try little of its target.
//   RUN [-runs=N] [-max_len=N] [-min_seed=N] [-dict=FILE] [-seed=N] [-seed_glob=PATTERN]... SEED_FOLDER...
#include <dirent.h>
#include <fcntl.h>
#include <glob.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/ScratchFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) __attribute__((weak));
// Present in a sanitizer build only.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace {

using Bytes = std::vector<uint8_t>;

// The input being run, for the death callback.
const uint8_t *gInput = nullptr;
size_t gInputSize = 0;
char gCrashPath[] = "crash-input";

// The run's scratch folder, given to the target as its $TMPDIR.
std::string gScratch;

void RemoveScratch() {
    if (gScratch.empty()) return;
    fuzzkit::RemoveTree(gScratch);
    gScratch.clear();
}

void KeepInput() {
    static volatile sig_atomic_t kept = 0;
    if (kept || !gInput) return;
    kept = 1;
    RemoveScratch();
    const int fd = open(gCrashPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        size_t done = 0;
        while (done < gInputSize) {
            const ssize_t n = write(fd, gInput + done, gInputSize - done);
            if (n <= 0) break;
            done += size_t(n);
        }
        close(fd);
    }
    const char line[] = "\nfuzz short run: the failing input is kept as crash-input in the working folder\n";
    if (write(2, line, sizeof line - 1) < 0) {}
}

void OnSignal(int sig) {
    KeepInput();
    signal(sig, SIG_DFL);
    raise(sig);
}

class Random {
public:
    explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint64_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    size_t Below(size_t n) { return n ? size_t(Next() % n) : 0; }

private:
    uint64_t state_;
};

bool ReadFile(const std::string &path, Bytes &out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The regular files matching pattern, in name order; none is a failure of
// the run's set-up (the content they come from was not built).
void ReadMatching(const std::string &pattern, std::vector<Bytes> &seeds) {
    glob_t found = {};
    if (glob(pattern.c_str(), 0, nullptr, &found) != 0 || found.gl_pathc == 0) {
        globfree(&found);
        fprintf(stderr, "fuzz short run: no file matches '%s'\n", pattern.c_str());
        exit(2);
    }
    for (size_t i = 0; i < found.gl_pathc; ++i) {
        Bytes bytes;
        struct stat info;
        if (stat(found.gl_pathv[i], &info) == 0 && S_ISREG(info.st_mode) && ReadFile(found.gl_pathv[i], bytes))
            seeds.push_back(bytes);
    }
    globfree(&found);
}

void ReadFolder(const std::string &folder, std::vector<Bytes> &seeds) {
    DIR *dir = opendir(folder.c_str());
    if (!dir) {
        fprintf(stderr, "fuzz short run: no seed folder '%s'\n", folder.c_str());
        exit(2);
    }
    std::vector<std::string> names;
    while (dirent *entry = readdir(dir))
        if (entry->d_name[0] != '.') names.push_back(entry->d_name);
    closedir(dir);
    // In name order, so a run does not depend on the folder's order.
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
        Bytes bytes;
        struct stat info;
        const std::string path = folder + "/" + name;
        if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ReadFile(path, bytes))
            seeds.push_back(bytes);
    }
}

// A libFuzzer dictionary: lines of name="text", with \\, \" and \xNN.
void ReadDictionary(const std::string &path, std::vector<Bytes> &words) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t open = line.find('"'), close = line.rfind('"');
        if (line.empty() || line[0] == '#' || open == std::string::npos || close <= open) continue;
        Bytes word;
        for (size_t i = open + 1; i < close; ++i) {
            if (line[i] == '\\' && i + 1 < close) {
                ++i;
                if (line[i] == 'x' && i + 2 < close) {
                    word.push_back(uint8_t(std::stoi(line.substr(i + 1, 2), nullptr, 16)));
                    i += 2;
                    continue;
                }
            }
            word.push_back(uint8_t(line[i]));
        }
        words.push_back(word);
    }
}

const uint32_t kInteresting[] = {0u,          1u,          0x7Fu,       0x80u,      0xFFu,
                                 0x7FFFu,     0x8000u,     0xFFFFu,     0x7FFFFFFFu, 0x80000000u,
                                 0xFFFFFFFFu, 0x7F800000u, 0xFF800000u, 0x7FC00000u, 0x7F7FFFFFu,
                                 0x4F800000u, 0x00000001u, 0x10000u};

void Mutate(Bytes &b, Random &r, const std::vector<Bytes> &seeds, const std::vector<Bytes> &words, size_t maxLen) {
    const int edits = 1 + int(r.Below(8));
    for (int e = 0; e < edits; ++e) {
        const size_t at = r.Below(b.size() + 1);
        // Numbers (case 3) are chosen twice as often as the other edits.
        const size_t kind = r.Below(12);
        switch (kind == 11 ? 3 : kind) {
            case 0:
                if (!b.empty()) b[r.Below(b.size())] ^= uint8_t(1u << r.Below(8));
                break;
            case 1:
                if (!b.empty()) b[r.Below(b.size())] = uint8_t(r.Next());
                break;
            case 2:
                if (!b.empty()) b[r.Below(b.size())] = uint8_t(kInteresting[r.Below(5)]);
                break;
            case 3: {
                // A number of 1, 2 or 4 bytes, in either order.
                const size_t width = size_t(1) << r.Below(3);
                if (b.size() < width) break;
                // Half of them where a field of that width would lie.
                size_t where = r.Below(b.size() - width + 1);
                if (r.Below(2)) where -= where % width;
                uint32_t v = kInteresting[r.Below(sizeof kInteresting / sizeof *kInteresting)];
                if (r.Below(4) == 0) v += uint32_t(int(r.Below(33)) - 16);
                const bool big = r.Below(2);
                for (size_t i = 0; i < width; ++i)
                    b[where + i] = uint8_t(v >> (8 * (big ? width - 1 - i : i)));
                break;
            }
            case 4:
                if (!b.empty()) {
                    const size_t from = r.Below(b.size());
                    const size_t n = 1 + r.Below(std::min<size_t>(b.size() - from, 64));
                    b.erase(b.begin() + long(from), b.begin() + long(from + n));
                }
                break;
            case 5: {
                Bytes insert(1 + r.Below(16));
                for (uint8_t &c : insert) c = uint8_t(r.Next());
                b.insert(b.begin() + long(at), insert.begin(), insert.end());
                break;
            }
            case 6:
                // A range copied elsewhere, as repeated structures are.
                if (!b.empty()) {
                    const size_t from = r.Below(b.size());
                    const size_t n = 1 + r.Below(std::min<size_t>(b.size() - from, 256));
                    const Bytes part(b.begin() + long(from), b.begin() + long(from + n));
                    if (r.Below(2)) b.insert(b.begin() + long(at), part.begin(), part.end());
                    else std::copy(part.begin(), part.begin() + long(std::min(n, b.size() - std::min(at, b.size()))),
                                   b.begin() + long(std::min(at, b.size())));
                }
                break;
            case 7:
                if (!words.empty()) {
                    const Bytes &w = words[r.Below(words.size())];
                    b.insert(b.begin() + long(at), w.begin(), w.end());
                }
                break;
            case 8:
                if (!seeds.empty()) {
                    const Bytes &other = seeds[r.Below(seeds.size())];
                    const size_t from = r.Below(other.size() + 1);
                    b.resize(std::min(at, b.size()));
                    b.insert(b.end(), other.begin() + long(from), other.end());
                }
                break;
            case 9:
                b.resize(r.Below(b.size() + 1));
                break;
            default:
                // A digit of a text changed: counts and sizes written out.
                for (size_t i = 0; i < b.size(); ++i) {
                    uint8_t &c = b[(at + i) % b.size()];
                    if (c >= '0' && c <= '9') {
                        c = uint8_t('0' + r.Below(10));
                        break;
                    }
                }
                break;
        }
        if (b.size() > maxLen) b.resize(maxLen);
    }
}

void Run(const Bytes &input) {
    // An exact-size copy, so a read past the end is caught.
    uint8_t *copy = static_cast<uint8_t *>(malloc(input.size() ? input.size() : 1));
    if (!input.empty()) memcpy(copy, input.data(), input.size());
    gInput = copy;
    gInputSize = input.size();
    LLVMFuzzerTestOneInput(copy, input.size());
    gInput = nullptr;
    free(copy);
}

}  // namespace

int main(int argc, char **argv) {
    long runs = 1000;
    size_t maxLen = 65536, minSeed = 1;
    uint64_t seed = 1;
    std::vector<Bytes> seeds, words;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("-runs=", 0) == 0) runs = std::atol(arg.c_str() + 6);
        else if (arg.rfind("-max_len=", 0) == 0) maxLen = size_t(std::atol(arg.c_str() + 9));
        else if (arg.rfind("-min_seed=", 0) == 0) minSeed = size_t(std::atol(arg.c_str() + 10));
        else if (arg.rfind("-seed=", 0) == 0) seed = uint64_t(std::atoll(arg.c_str() + 6));
        else if (arg.rfind("-dict=", 0) == 0) ReadDictionary(arg.substr(6), words);
        else if (arg.rfind("-seed_glob=", 0) == 0) ReadMatching(arg.substr(11), seeds);
        else if (arg[0] == '-') {
            fprintf(stderr, "fuzz short run: unknown option '%s'\n", arg.c_str());
            return 2;
        } else ReadFolder(arg, seeds);
    }
    // As libFuzzer does, no input is longer than the largest asked for.
    size_t largest = 0;
    for (Bytes &s : seeds) {
        if (s.size() > maxLen) s.resize(maxLen);
        largest = std::max(largest, s.size());
    }
    if (seeds.empty() || largest < minSeed) {
        fprintf(stderr, "fuzz short run: %s; a run from them tries little of its target\n",
                seeds.empty() ? "no seed" : ("no seed of " + std::to_string(minSeed) + " bytes or more").c_str());
        return 2;
    }
    gScratch = fuzzkit::MakeScratchFolder("run");
    if (gScratch.empty()) {
        perror("fuzz short run: no scratch folder");
        return 2;
    }
    setenv("TMPDIR", gScratch.c_str(), 1);
    atexit(&RemoveScratch);
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(&KeepInput);
    // What a target's own checks raise (abort, __builtin_trap's illegal
    // instruction or breakpoint) and what a plain build meets; a sanitizer
    // build reports the faults it catches itself, through the callback.
    for (int sig : {SIGABRT, SIGFPE, SIGILL, SIGTRAP}) signal(sig, &OnSignal);
    if (!__sanitizer_set_death_callback)
        for (int sig : {SIGSEGV, SIGBUS}) signal(sig, &OnSignal);
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);

    Run(Bytes());
    for (const Bytes &s : seeds) Run(s);
    Random random(seed);
    for (long i = 0; i < runs; ++i) {
        Bytes input = seeds.empty() ? Bytes() : seeds[random.Below(seeds.size())];
        Mutate(input, random, seeds, words, maxLen);
        Run(input);
    }
    printf("fuzz short run: %zu seeds and %ld made inputs, no failure\n", seeds.size(), runs);
    return 0;
}
