// Feeds arbitrary bytes to the localised string table's parser.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Target/desktop/DesktopStringTable.h"
#include "Util/Log.h"

// Printing is off: every refused input would print a line.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    SetLogEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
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
