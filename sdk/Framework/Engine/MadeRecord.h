#pragma once
#include <map>
#include <set>
#include <string>

// What the object managers have made since the program started: the class
// names of the world objects and of the resources, each once under the kind
// of thing made ("world object", "material", "model", "texture", "widget",
// "font"). Only what a factory made counts; a resource found cached is
// not made again. Tests read it to see what the shipped content really makes
// when it is played. Always on: a lookup in a small set per object made,
// next to the allocations the making costs. Game thread only.
namespace MadeRecord {

void Note(const char *kind, const std::string &className);
// kind -> the classes made of it.
const std::map<std::string, std::set<std::string> > &Made();
// Forgets everything noted so far.
void Forget();

}  // namespace MadeRecord
