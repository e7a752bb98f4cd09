#pragma once
#include <cstddef>

class Properties;

// What the game holds on the scripts' behalf, in bytes, against one cap: the
// world's objects (the relays and alarms that time script calls, emitters
// and their particles among them), the widgets and their texts, the other
// resources the scripts cache and the particle effects they define. Scripts
// decide how many of these there are and how big, so a small table could
// otherwise make the game hold gigabytes.
//
// What would pass the cap is refused before it is made (Admit), with one
// line in a level, naming the first thing refused; what is made carries a
// Share, given back when it goes. Everything counts at least kThingBytes (its own
// fields, its bag of keys, its events), so at most kCap / kThingBytes things
// fit, whatever their size. Game thread only.
namespace ScriptLedger {

constexpr size_t kCap = size_t(64) << 20;
constexpr size_t kThingBytes = size_t(8) << 10;

// Bytes held now.
size_t Held();
// True when bytes more would stay within the cap.
bool Fits(size_t bytes);
// Fits, or refuses what (see Refuse) and answers false.
bool Admit(const char *what, size_t bytes);
// The refusal's line, naming what was refused, the first time in a level.
void Refuse(const char *what);
// A new level: a refusal is said again, once.
void NewLevel();

// What a thing made from a bag counts: kThingBytes and the bag twice (the
// bag kept, and the fields read from it).
size_t ThingBytes(const Properties &bag);

// One holder's part of the ledger. A copy starts with nothing.
class Share {
public:
    Share() {}
    Share(const Share &) {}
    Share &operator=(const Share &) { return *this; }
    ~Share() { Force(0); }

    // Holds bytes in all, unless growing to it would pass the cap: then
    // nothing changes and the answer is false.
    bool Take(size_t bytes);
    // Holds bytes in all, past the cap if need be: for what the game has
    // made already (after asking with Admit) or makes for itself.
    void Force(size_t bytes);
    size_t Bytes() const { return mBytes; }

private:
    size_t mBytes = 0;
};

}  // namespace ScriptLedger
