/*
 * Keeps one set of the bags that may hold script values, so that a closing Lua state can have its
 * values stripped from them. A bag enters the set when a script value is stored in it, or when it
 * is copied or moved from a bag already there, and leaves only on destruction. Being in the set
 * therefore does not prove that a script value is still inside.
 */
#include "Engine/Properties.h"

#include <lua.hpp>
#include <luabind/object.hpp>

#include <mutex>
#include <set>

#include "System/SystemModulePlatform.h"

namespace {

std::mutex &BagsMutex() {
    static std::mutex m;
    return m;
}

// Built on first use, so a bag made during another file's static initialisation finds it ready.
// Touch it only with BagsMutex held.
std::set<Properties *> &Bags() {
    static std::set<Properties *> bags;
    return bags;
}

// Two states are one when they share a registry (a coroutine and its state).
bool SameState(lua_State *a, lua_State *b) {
    return a == b || lua_topointer(a, LUA_REGISTRYINDEX) == lua_topointer(b, LUA_REGISTRYINDEX);
}

}  // namespace

Properties::Properties(const Properties &other) : UtilMap<std::string, boost::any>(other) {
    if (other.mHoldsScriptValues) HoldScriptValues();
}

Properties::Properties(Properties &&other) : UtilMap<std::string, boost::any>(std::move(other)) {
    // Only the base table was moved from, so other's flag still reads true; other stays registered
    // too.
    if (other.mHoldsScriptValues) HoldScriptValues();
}

Properties &Properties::operator=(const Properties &other) {
    // Registered first: a copy may briefly hold values of a closing state.
    if (other.mHoldsScriptValues) HoldScriptValues();
    UtilMap<std::string, boost::any>::operator=(other);
    return *this;
}

Properties &Properties::operator=(Properties &&other) {
    if (other.mHoldsScriptValues) HoldScriptValues();
    UtilMap<std::string, boost::any>::operator=(std::move(other));
    return *this;
}

// Runs before the base table is destroyed, so the set never lists a bag whose values are already
// gone.
Properties::~Properties() { ForgetScriptValues(); }

void Properties::HoldScriptValues() {
    if (mHoldsScriptValues) return;
    std::lock_guard<std::mutex> lock(BagsMutex());
    Bags().insert(this);
    mHoldsScriptValues = true;
}

void Properties::ForgetScriptValues() {
    if (!mHoldsScriptValues) return;
    std::lock_guard<std::mutex> lock(BagsMutex());
    Bags().erase(this);
    mHoldsScriptValues = false;
}

void Properties::DropScriptValues(lua_State *state) {
    if (!state) return;
    std::lock_guard<std::mutex> lock(BagsMutex());
    for (Properties *bag : Bags()) {
        // erase returns the next entry, so the iterator is advanced by hand only when the entry
        // stays.
        for (iterator it = bag->pairs.begin(); it != bag->pairs.end();) {
            // The pointer form of any_cast gives null for another type instead of throwing, so
            // plain numbers and strings are kept.
            const luabind::object *value = boost::any_cast<luabind::object>(&it->second);
            lua_State *owner = value ? value->interpreter() : nullptr;
            if (owner && SameState(owner, state))
                it = bag->pairs.erase(it);
            else
                ++it;
        }
    }
}

void Properties::ReportCastFailure(const std::string &key) {
    if (gPlatform) gPlatform->DebugError("WARNING: PROPERTY '%s' failed to cast\n", key.c_str());
}

void Properties::ReportMissing(const std::string &key) {
    if (gPlatform) gPlatform->DebugError("ERROR: Missing required property '%s'\n", key.c_str());
}
