// Parses arbitrary text as the settings file (userdefaults.json); what it
// accepts must write out and read back as the same store, and write out the
// same text again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Target/desktop/UserDefaults.h"
#include "Util/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    SetLogEnabled(false);
    const std::string text(reinterpret_cast<const char *>(data), size);
    UserDefaultValue::Dictionary values;
    if (!UserDefaults::Parse(text, values)) return 0;
    const std::string written = UserDefaults::Serialize(values);
    UserDefaultValue::Dictionary again;
    if (!UserDefaults::Parse(written, again)) std::abort();
    if (UserDefaultValue::Dict(values) != UserDefaultValue::Dict(again)) std::abort();
    if (UserDefaults::Serialize(again) != written) std::abort();
    return 0;
}
