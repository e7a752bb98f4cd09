/*
 * Turns named system events into level loads and progress cheats, and passes clicks and drawing to
 * its window while that is visible. The constructor adds and subscribes the fixed events;
 * Initialize adds those of the campaign levels, which need the level list. Test maps and campaign
 * levels both end in LoadLevel, which hides the window and defers the request to the current load
 * hooks.
 */
#include "code/game/ui/DebugMenuHandler.h"

#include <boost/shared_ptr.hpp>

#include "Engine/Properties.h"
#include "Engine/UIElement.h"
#include "Engine/UIFunctions.h"
#include "code/game/hooks/LoadHooks.h"
#include "code/game/level/LevelList.h"
#include "code/game/save/Cheats.h"
#include "code/game/ui/MenuHandler.h"

const char *const DebugMenuHandler::kEvents[8] = {
    "ToggleDebugMenu", "YouAreADirtyCheater", "WhyDoYouHateYourselfSoMuch", "DebugLoadZoo1",
    "DebugLoadZoo2",   "DebugLoadZoo3",       "DebugLoadZooItems",          "DebugLoadDevTest"};

std::string DebugMenuHandler::GetLevelEventName(int index) { return "DebugLoadLevel" + std::to_string(index + 1); }

DebugMenuHandler::DebugMenuHandler() {
    if (!gSystemEvents) return;
    for (const char *name : kEvents) gSystemEvents->AddEvent(name);
    // Subscribed in another order than added: the two progress commands last.
    static const MenuEvent<DebugMenuHandler> events[] = {
        {"ToggleDebugMenu", &DebugMenuHandler::OnToggleDebugMenu},
        {"DebugLoadZoo1", &DebugMenuHandler::OnZooEnemy1},
        {"DebugLoadZoo2", &DebugMenuHandler::OnZooEnemy2},
        {"DebugLoadZoo3", &DebugMenuHandler::OnZooEnemy3},
        {"DebugLoadZooItems", &DebugMenuHandler::OnZooEnemyItems},
        {"DebugLoadDevTest", &DebugMenuHandler::OnDebugLoadDevTest},
        {"YouAreADirtyCheater", &DebugMenuHandler::OnUnlockAll},
        {"WhyDoYouHateYourselfSoMuch", &DebugMenuHandler::OnLockAll}};
    for (const MenuEvent<DebugMenuHandler> &e : events)
        Subscribe(gSystemEvents, e.name, fastdelegate::MakeDelegate(this, e.member));
}

DebugMenuHandler::~DebugMenuHandler() { window.reset(); }

void DebugMenuHandler::Initialize() {
    // Adding the level events a second time would subscribe a second set of commands, and one
    // event would then ask for its level twice.
    if (!levelCommandsAdded) AddLevelCommands();
    window = FindMenuWidget("DebugMenu");
    SetElementVisible(window, false);
}

void DebugMenuHandler::AddLevelCommands() {
    // The flag is set after this test, so without a bus a later Initialize tries again. Once set
    // it stays, so the level list has to be read before the first Initialize that finds a bus.
    if (!gSystemEvents) return;
    levelCommandsAdded = true;
    for (int i = 0; i < CampaignLevelCount(); ++i) {
        gSystemEvents->AddEvent(GetLevelEventName(i).c_str());
        // The vector may reallocate while it grows, but that moves the pointers and leaves each
        // command where its delegate points.
        levelCommands.emplace_back(new LevelCommand{this, i});
        Subscribe(gSystemEvents, GetLevelEventName(i),
                  fastdelegate::MakeDelegate(levelCommands.back().get(), &LevelCommand::Run));
    }
}

void DebugMenuHandler::Draw() {
    // Locking keeps the widget alive for the length of the call; a window already gone gives null.
    boost::shared_ptr<UIElement> shown = window.lock();
    if (!shown || !shown->visible) return;
    shown->Draw();
    shown->DrawDebug();
}

// The start, update and end of a click share this hit test, which gets a UIClickData built anew
// from the event's clicks.
void DebugMenuHandler::HitTestWindow(const std::vector<ClickData> &clicks) {
    boost::shared_ptr<UIElement> shown = window.lock();
    if (!shown || !shown->visible) return;
    UIClickData points(clicks);
    shown->HitTest(points);
}

void DebugMenuHandler::OnClickStart(const EV_ClickStart &event) { HitTestWindow(event.clicks); }
void DebugMenuHandler::OnClickUpdate(const EV_ClickUpdate &event) { HitTestWindow(event.clicks); }
void DebugMenuHandler::OnClickEnd(const EV_ClickEnd &event) { HitTestWindow(event.clicks); }

void DebugMenuHandler::OnToggleDebugMenu(SystemEventData &) {}

void DebugMenuHandler::OnUnlockAll(SystemEventData &) { YouAreADirtyCheater(); }

void DebugMenuHandler::OnLockAll(SystemEventData &) { WhyDoYouHateYourselfSoMuch(); }

// Selects no checkpoint file and asks no question first, unlike the difficulty view. A test map
// goes to DeferLoad with an empty sky and no difficulty set.
void DebugMenuHandler::LoadLevel(const char *map, const char *sky, const char *difficulty) {
    SetElementVisible(window, false);
    LevelRequest request = LevelRequest::Level(map, sky ? sky : "");
    if (difficulty) request.At(difficulty);
    if (LoadHooks *loads = CurrentLoadHooks()) loads->DeferLoad(request);
}

void DebugMenuHandler::OnLoadLevel(int index) {
    // The index dates from when the level's event was added, so it is tested against the list as
    // it is now.
    if (index < 0 || index >= CampaignLevelCount()) return;
    const LevelListRow &level = CampaignLevel(index);
    LoadLevel(level.name.c_str(), level.sky.empty() ? nullptr : level.sky.c_str(), "trooper");
}

void DebugMenuHandler::OnZooEnemy1(SystemEventData &) { LoadLevel("zoo_enemies1", nullptr, nullptr); }
void DebugMenuHandler::OnZooEnemy2(SystemEventData &) { LoadLevel("zoo_enemies2", nullptr, nullptr); }
void DebugMenuHandler::OnZooEnemy3(SystemEventData &) { LoadLevel("zoo_enemies3", nullptr, nullptr); }
void DebugMenuHandler::OnZooEnemyItems(SystemEventData &) { LoadLevel("zoo_items", nullptr, nullptr); }
void DebugMenuHandler::OnDebugLoadDevTest(SystemEventData &) { LoadLevel("devtest", nullptr, nullptr); }
