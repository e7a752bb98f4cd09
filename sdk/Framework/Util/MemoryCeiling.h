#pragma once
#include <cstddef>

// The whole game's memory, held against one ceiling. Scripts are untrusted
// and every route they find to make the game hold more (a list a message
// grows, a host string per entry, a resource of many parts, a texture the
// graphics driver keeps) ends here, the routes nobody has thought of yet
// too: past the ceiling the game stops its scripts and leaves the level (see
// the game module).
//
// Two measures, the larger of which counts:
// - what is counted where it is taken: every global operator new and delete
//   (replaced here), the script states' allocator, the core library's reads
//   (Allocate and Release), and what the graphics driver holds for the
//   game's textures and fonts (Note). Counting is one atomic add per
//   allocation, from any thread.
// - the process as a whole, looked at about once a tick (LookAtProcess):
//   its resident size, or in a sanitizer build the sanitizer's heap in use
//   (its own shadow memory would otherwise count). Whatever a library takes
//   by a route nothing counts meets the ceiling there.
namespace MemoryCeiling {

// The game needs about 100 to 120 MB of it with a level's content loaded
// (the scripts' ledger of 64 MB and a script state's 128 MB included, the
// most a well-behaved level can ask for is under 320 MB).
constexpr size_t kCeiling = size_t(384) << 20;

// Bytes counted now.
size_t Taken();
// The process as last looked at.
size_t ProcessHeld();
// The larger of Taken and ProcessHeld: what the ceiling holds.
size_t Held();
// True once Held has passed the ceiling, until Rearm.
bool Passed();
// What passed the ceiling: the bytes held as it was passed; 0 when it is
// not passed.
size_t PassedAt();
// Gives the pages the allocator holds free back to the system: freed
// chunks inside a heap stay resident otherwise.
void GiveBackFreed();
// Gives memory freed back to the system, looks at the process again and
// looks again: Passed answers whether Held is past the ceiling now.
void Rearm();
// Looks at the whole process, at most once every 30 ms of wall-clock time
// (about a tick), so the game's pace is the same whatever it runs at.
void LookAtProcess();
// Looks at it now.
void LookAtProcessNow();
// True when bytes more would stay within the ceiling. When they would
// not, the caller refuses them before anything is taken, and the ceiling is
// passed all the same (PassedAt says by how much): the game's scripts stop
// and the level goes, as at any other passing.
bool Admit(size_t bytes);
// Bytes taken (positive) or given back outside operator new: the script
// states' allocator, the driver's copies of textures and fonts.
void Note(long long bytes);
// malloc and free, counted.
void *Allocate(size_t bytes);
void Release(void *block);
// The ceiling in force: kCeiling, unless a test set another (0 restores).
size_t Ceiling();
void SetCeiling(size_t bytes);

}  // namespace MemoryCeiling
