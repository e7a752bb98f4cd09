#pragma once
#include <boost/any.hpp>
#include <string>

#include "Engine/UtilMap.h"

// A bag of named values of any type: what resources, widgets and world
// objects are built from, and the payload of messages and events. Reads are
// typed and exact: a float does not read as an int.
class Properties : public UtilMap<std::string, boost::any> {
public:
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
    }
    // C strings are stored as std::string.
    void Set(const std::string &key, const char *value) { Set<std::string>(key, std::string(value ? value : "")); }
    void Set(const std::string &key, char *value) { Set(key, static_cast<const char *>(value)); }

private:
    static void ReportCastFailure(const std::string &key);
    static void ReportMissing(const std::string &key);
};
