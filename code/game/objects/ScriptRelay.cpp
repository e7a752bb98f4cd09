#include "code/game/objects/ScriptRelay.h"

#include <boost/shared_ptr.hpp>
#include <climits>
#include <utility>
#include <vector>

#include "Engine/GameInterface.h"
#include "Game/GameObjectManager.h"
#include "Util/Log.h"
#include "code/game/objects/ScriptCount.h"
#include "xo/xoFileSystem.h"

namespace {

// The pair keys end in one character, so they repeat after this many pairs;
// reading further would only repeat them (and a huge count would hang the level).
const int kMaxPairs = 256;

// A script's name as a printed line shows it: printable bytes only.
std::string Shown(const std::string &name) { return vesk::PrintableText(name.data(), name.size()); }

// The i-th key of a pair: the text with its last character replaced by the
// one of code 48 + i ("object1" .. "object9", then "object:", ...).
std::string PairKey(const char *text, int i) {
    std::string key(text);
    key[key.size() - 1] = static_cast<char>(48 + i);
    return key;
}

// The function a relay is calling now; empty outside such a call.
std::string sCalling;

}  // namespace

ScriptRelay::ScriptRelay(Properties &props) : GameObject(props), tapWait(false), count(0) {
    properties.GetRequired<std::string>("func", funcName);
    repeats = !funcName.empty() && funcName == sCalling;
    float countValue = 0.0f;
    properties.GetRequired<float>("count", countValue);
    count = ScriptCountFromNumber(countValue);

    // A wait for a tap that play does not stop for (a prompt the ride goes
    // on under) leaves the play time running: "holds_play_time" false.
    bool holdsPlayTime = true;
    properties.Get<bool>("holds_play_time", holdsPlayTime);

    int pairCount = count;
    if (pairCount > kMaxPairs) {
        Log(kLogError, "ERROR: ScriptRelay '%s': count %i names more pairs than the %i keys there are; reading %i\n",
            Shown(name).c_str(), count, kMaxPairs, kMaxPairs);
        pairCount = kMaxPairs;
    }

    // A missing key keeps the name of the pair before.
    std::vector<std::pair<std::string, std::string> > pairs;
    std::string objectName;
    std::string eventName;
    for (int i = 1; i <= pairCount; ++i) {
        properties.GetRequired<std::string>(PairKey("objectx", i), objectName);
        properties.GetRequired<std::string>(PairKey("eventx", i), eventName);
        pairs.push_back(std::make_pair(objectName, eventName));
    }

    EventClient<Properties>::Handler fire = fastdelegate::MakeDelegate(this, &ScriptRelay::Fire);
    for (size_t i = 0; i < pairs.size(); ++i) {
        const std::string &source = pairs[i].first;
        const std::string &event = pairs[i].second;
        boost::shared_ptr<GameObject> object;
        if (Game()) object = Game()->GetObjectManager().Get(source);
        if (object) {
            Subscribe(object.get(), event, fire);
            // Only what can be armed is armed: a monster whose death is
            // counted has no trigger to enable.
            MessageClient<Properties>::Handler arm;
            if (object->messageHandlers.Get("EnableTrigger", arm) && !arm.empty()) object->RecvMessage("EnableTrigger");
        } else if (Game() && source == "game") {
            // Only when no live object bears the name.
            Subscribe(Game(), event, fire);
            if (event == "Tap" && holdsPlayTime) {
                Game()->SetWantsTap(true);
                tapWait = true;
            }
        } else {
            Log(kLogError, "ERROR: ScriptRelay failed to find object '%s'\n", Shown(source).c_str());
        }
    }
}

ScriptRelay::~ScriptRelay() {
    if (tapWait && Game()) Game()->SetWantsTap(false);
}

void ScriptRelay::OnFrameTick() {
    if (!retry) return;
    Properties payload;
    Fire(payload);
}

void ScriptRelay::Fire(Properties &payload) {
    if (count > INT_MIN) --count;
    if (count > 0) {
        Log(kLogPrint, "ScriptRelay '%s': waiting for %i more event(s) before calling %s\n", Shown(name).c_str(),
            count, Shown(funcName).c_str());
        return;
    }
    // A script looking again and again (every few ticks until something has
    // happened) is traced once, when it starts, not at every look.
    if (!repeats)
        Log(kLogPrint, "ScriptRelay '%s': all events received, calling %s\n", Shown(name).c_str(),
            Shown(funcName).c_str());
    // Events do not hold their listeners: keep ourselves alive to the end,
    // even if the script function releases us.
    boost::shared_ptr<GameObject> self;
    if (manager) self = manager->Get(name);
    // The function runs while the relay is still in the level and the tap
    // wait still holds; it may spawn the next relays.
    if (!funcName.empty() && Game()) {
        const std::string outer = sCalling;
        sCalling = funcName;
        const ScriptCallResult result = Game()->CallScriptFunction(funcName);
        sCalling = outer;
        if (result == ScriptCallResult::kRefused) {
            // Nothing of it ran: the relay stays, its events counted, and
            // calls it again next tick; what waits on it would wait for ever.
            ++count;
            retry = true;
            return;
        }
    }
    retry = false;
    if (tapWait) {
        if (Game()) Game()->SetWantsTap(false);
        tapWait = false;
    }
    ReleaseFromManager();
}
