#pragma once
#include <cstddef>

// The whole game's memory, counted where it is taken: the program's own
// allocations (every global operator new and delete, replaced here) and the
// script states' (their allocator reports to Note). Scripts are untrusted and
// every route they find to make the game hold more (a list a message grows,
// a host string per entry, a resource of many parts) ends here, the routes
// nobody has thought of yet too: past the ceiling the game stops its scripts
// and leaves the level (see the game module). Counting is one atomic add per
// allocation, from any thread.
namespace MemoryCeiling {

// The game needs about 100 to 120 MB of it with a level's content loaded
// (the scripts' ledger of 64 MB and a script state's 128 MB included, the
// most a well-behaved level can ask for is under 320 MB).
constexpr size_t kCeiling = size_t(384) << 20;

// Bytes held now.
size_t Taken();
// True once Taken has passed the ceiling, until Rearm.
bool Passed();
// Looks again: Passed answers whether Taken is past the ceiling now.
void Rearm();
// The script states' allocator: bytes grown (positive) or given back.
void Note(long long bytes);
// The ceiling in force: kCeiling, unless a test set another (0 restores).
size_t Ceiling();
void SetCeiling(size_t bytes);

}  // namespace MemoryCeiling
