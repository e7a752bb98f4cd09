// The Vazireru's fire patterns: read from the level script's tables once, at
// construction, into plain lists, and picked for each solo and duo burst.
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include "Game/ScriptUtil.h"
#include "Math/Util.h"
#include "Util/Log.h"
#include "code/game/monsters/demons/Vazireru.h"

namespace {

// The pattern at index, or null when there is none or it fires nothing.
const Vazireru::Pattern *Playable(const Vazireru::PatternList &list, int index) {
    if (index < 0 || size_t(index) >= list.size() || list[size_t(index)].empty()) return nullptr;
    return &list[size_t(index)];
}

}  // namespace

void Vazireru::InitPatterns(Properties &props) {
    // Every key must be there and well typed before any pattern is read.
    if (!props.Get<bool>("is_leader", isLeader)) return;
    if (!props.Get<std::string>("partner", partnerName)) return;
    luabind::object solo;
    if (!props.Get<luabind::object>("solo", solo)) return;
    luabind::object duo;
    if (!props.Get<luabind::object>("duo", duo)) return;
    if (!props.Get<float>("pause_sec", pauseSec)) return;
    if (!ScriptUtil::IsTable(solo) || !ScriptUtil::IsTable(duo)) return;
    InitPatterns(solo, soloPatterns);
    // The leader keeps the first entry, its partner the second: paired by position.
    const luabind::object own = ScriptUtil::ReadIndex(duo, isLeader ? 1 : 2, "the Vazireru's duo patterns");
    InitPatterns(own, duoPatterns);
}

void Vazireru::InitPatterns(const luabind::object &table, PatternList &list) {
    if (!ScriptUtil::IsTable(table)) return;
    for (luabind::iterator entry(table), end; entry != end; ++entry) {
        if (!ScriptUtil::IsNumber(entry.key())) return;
        list.push_back(Pattern());
        InitPattern(luabind::object(*entry), list.back());
    }
}

void Vazireru::InitPattern(const luabind::object &table, Pattern &pattern) {
    if (!pattern.empty() || !ScriptUtil::IsTable(table)) return;
    for (luabind::iterator entry(table), end; entry != end; ++entry) {
        const luabind::object value(*entry);
        if (!ScriptUtil::IsNumber(entry.key()) || !ScriptUtil::IsNumber(value)) return;
        pattern.push_back(luabind::object_cast<float>(value));
    }
}

void Vazireru::PickRandomSoloPattern() {
    const int index = RandomArrayIndex(int(soloPatterns.size()));
    currentPattern = Playable(soloPatterns, index);
    currentDelay = 0;
    Log(kLogPrint, ">>>>>>>>>>>>>> %s: PickRandomSoloPattern %i\n", Tag(), index);
}

void Vazireru::PickRandomDuoPattern() {
    duoPatternIndex = RandomArrayIndex(int(duoPatterns.size()));
    Log(kLogPrint, ">>>>>>>>>>>>>> %s: PickRandomDuoPattern %i\n", Tag(), duoPatternIndex);
}

void Vazireru::SetDuoPattern() {
    Log(kLogPrint, ">>>>>>>>>>>>>> %s: SetDuoPattern %i\n", Tag(), duoPatternIndex);
    // An index the partner's shorter list (or a script) gives beyond the list plays nothing.
    currentPattern = Playable(duoPatterns, duoPatternIndex);
    currentDelay = 0;
}
