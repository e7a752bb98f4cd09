/*
 * Keeps one shared map from kind to a set of class names, built on first use, so noting a name
 * twice changes nothing.
 */
#include "Engine/MadeRecord.h"

namespace {

std::map<std::string, std::set<std::string> > &Record() {
    static std::map<std::string, std::set<std::string> > record;
    return record;
}

}  // namespace

namespace MadeRecord {

void Note(const char *kind, const std::string &className) { Record()[kind].insert(className); }

const std::map<std::string, std::set<std::string> > &Made() { return Record(); }

void Forget() { Record().clear(); }

}  // namespace MadeRecord
