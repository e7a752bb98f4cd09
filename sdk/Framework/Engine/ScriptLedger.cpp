#include "Engine/ScriptLedger.h"

#include <string>

#include "Engine/Properties.h"
#include "Util/Log.h"

namespace {

size_t sHeld = 0;
// Whether this level's refusal has been said.
bool sSaid = false;

// What a bag's entry costs beside its value's own bytes: the pair in the
// table and the value's holder.
constexpr size_t kEntryBytes = 64;

}  // namespace

namespace ScriptLedger {

size_t Held() { return sHeld; }

bool Fits(size_t bytes) { return bytes <= kCap && sHeld <= kCap - bytes; }

bool Admit(const char *what, size_t bytes) {
    if (Fits(bytes)) return true;
    Refuse(what);
    return false;
}

void Refuse(const char *what) {
    if (sSaid) return;
    sSaid = true;
    LogPrintf("LUA ERROR: %s: the game would hold more than %zu MB for the scripts; refused (and further ones like it, "
              "silently)\n",
              what ? what : "?", kCap >> 20);
}

void NewLevel() { sSaid = false; }

size_t ThingBytes(const Properties &bag) {
    size_t bytes = 0;
    for (Properties::const_iterator it = bag.Begin(); it != bag.End(); ++it) {
        bytes += kEntryBytes;
        if (const std::string *text = boost::any_cast<std::string>(&it->second)) bytes += text->capacity();
    }
    return kThingBytes + 2 * bytes;
}

bool Share::Take(size_t bytes) {
    if (bytes > mBytes && !Fits(bytes - mBytes)) return false;
    Force(bytes);
    return true;
}

void Share::Force(size_t bytes) {
    sHeld = sHeld - mBytes + bytes;
    mBytes = bytes;
}

}  // namespace ScriptLedger
