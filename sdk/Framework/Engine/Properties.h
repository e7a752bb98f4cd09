#pragma once
#include <boost/any.hpp>
#include <luabind/object_fwd.hpp>
#include <string>
#include <type_traits>

#include "Engine/UtilMap.h"

struct lua_State;

// A bag of named values of any type: what resources, widgets and world
// objects are built from, and the payload of messages and events. Reads are
// typed and exact: a float does not read as an int.
class Properties : public UtilMap<std::string, boost::any> {
public:
    Properties() {}
    Properties(const Properties &other);
    Properties(Properties &&other);
    Properties &operator=(const Properties &other);
    Properties &operator=(Properties &&other);
    ~Properties();

    // True and out = the value when key holds exactly a T. Absent: false,
    // silently. Another type: false and a cast warning. out is untouched
    // unless the answer is true, so callers store their default first.
    template <class T>
    bool Get(const std::string &key, T &out) const {
        const_iterator where;
        if (!Find(Hash(key), where)) return false;
        const T *value = boost::any_cast<T>(&where->second);
        if (!value) {
            ReportCastFailure(key);
            return false;
        }
        out = *value;
        return true;
    }

    // Get, plus an error line when it answers false.
    template <class T>
    bool GetRequired(const std::string &key, T &out) const {
        bool found = Get(key, out);
        if (!found) ReportMissing(key);
        return found;
    }

    template <class T>
    void Set(const std::string &key, const T &value) {
        UtilMap<std::string, boost::any>::Set(key, boost::any(value));
        if (std::is_same<T, luabind::object>::value) HoldScriptValues();
    }
    // C strings are stored as std::string.
    void Set(const std::string &key, const char *value) { Set<std::string>(key, std::string(value ? value : "")); }
    void Set(const std::string &key, char *value) { Set(key, static_cast<const char *>(value)); }

    // Called as a script state closes: every bag that holds script values
    // (tables, functions) of that state drops them while the state can still
    // release them, so no bag touches a closed state later.
    static void DropScriptValues(lua_State *state);

private:
    // Bags holding script values are known, so a closing state can reach them.
    void HoldScriptValues();
    void ForgetScriptValues();

    bool mHoldsScriptValues = false;

    static void ReportCastFailure(const std::string &key);
    static void ReportMissing(const std::string &key);
};
