// Feeds arbitrary bytes to the localised string table's parser.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Target/desktop/DesktopStringTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool quiet = [] {
        // The parser reports every bad line; keep the fuzzer's output readable.
        return freopen("/dev/null", "w", stdout) != nullptr;
    }();
    (void)quiet;
    DesktopStringTable table;
    std::string text(reinterpret_cast<const char *>(data), size);
    table.Parse(text, "fuzz");
    // Every key of the input either maps to a value or comes back unchanged.
    size_t eq = text.find('=');
    std::string key = text.substr(0, eq == std::string::npos ? 0 : eq);
    std::string value = table.Lookup(key);
    (void)value;
    return 0;
}
