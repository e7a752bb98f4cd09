// A fuzz target for the short run's own test: it writes a file into its
// scratch folder at every input, and traps on an input that begins "TRAP",
// as a target's own check does (__builtin_trap).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (const char *tmp = getenv("TMPDIR")) {
        if (FILE *f = fopen((std::string(tmp) + "/scratch-file").c_str(), "w")) {
            fputs("x", f);
            fclose(f);
        }
    }
    if (size >= 4 && memcmp(data, "TRAP", 4) == 0) __builtin_trap();
    return 0;
}
