#pragma once
#include <string>
#include <utility>

#include <boost/any.hpp>

#include "Engine/Properties.h"
#include "code/game/monsters/MonsterKinds.h"

namespace testkit {

// A spawn bag that starts from a kind's shipped row, as the levels' spawn
// helpers do: what a fixture sets down is the kind the levels ship.
inline Properties KindRow(const std::string &className) {
    Properties bag;
    if (const MonsterKindFacts *kind = FindMonsterKind(className))
        for (const std::pair<std::string, boost::any> &entry : kind->spawnDefaults)
            static_cast<UtilMap<std::string, boost::any> &>(bag).Set(entry.first, entry.second);
    bag.Set("classname", className);
    return bag;
}

// A number of the kind's row; 0 when it has none.
inline float KindRowNumber(const std::string &className, const std::string &key) {
    float value = 0.0f;
    KindRow(className).Get<float>(key, value);
    return value;
}

}  // namespace testkit
