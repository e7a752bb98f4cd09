#include "code/game/ui/DebugMenuHandler.h"

#include <boost/shared_ptr.hpp>

#include "Engine/Properties.h"
#include "Engine/UIElement.h"
#include "Engine/UIFunctions.h"
#include "code/game/hooks/MenuHost.h"
#include "code/game/save/SaveGameHelpers.h"
#include "code/game/ui/MenuHandler.h"

const char *const DebugMenuHandler::kEvents[16] = {
    "ToggleDebugMenu", "YouAreADirtyCheater", "WhyDoYouHateYourselfSoMuch", "DebugLoadLevel1",
    "DebugLoadLevel2", "DebugLoadLevel3",     "DebugLoadLevel4",            "DebugLoadLevel5",
    "DebugLoadLevel6", "DebugLoadLevel7",     "DebugLoadLevel8",            "DebugLoadZoo1",
    "DebugLoadZoo2",   "DebugLoadZoo3",       "DebugLoadZooItems",          "DebugLoadDevTest"};

DebugMenuHandler::DebugMenuHandler() {
    if (!gSystemEvents) return;
    for (const char *name : kEvents) gSystemEvents->AddEvent(name);
    // Subscribed in another order than added: the two progress commands last.
    static const MenuEvent<DebugMenuHandler> events[] = {
        {"ToggleDebugMenu", &DebugMenuHandler::OnToggleDebugMenu},
        {"DebugLoadLevel1", &DebugMenuHandler::OnLoadLevel1},
        {"DebugLoadLevel2", &DebugMenuHandler::OnLoadLevel2},
        {"DebugLoadLevel3", &DebugMenuHandler::OnLoadLevel3},
        {"DebugLoadLevel4", &DebugMenuHandler::OnLoadLevel4},
        {"DebugLoadLevel5", &DebugMenuHandler::OnLoadLevel5},
        {"DebugLoadLevel6", &DebugMenuHandler::OnLoadLevel6},
        {"DebugLoadLevel7", &DebugMenuHandler::OnLoadLevel7},
        {"DebugLoadLevel8", &DebugMenuHandler::OnLoadLevel8},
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
    window = FindMenuWidget("DebugMenu");
    SetElementVisible(window, false);
}

void DebugMenuHandler::Draw() {
    boost::shared_ptr<UIElement> shown = window.lock();
    if (!shown || !shown->visible) return;
    shown->Draw();
    shown->DrawDebug();
}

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

void DebugMenuHandler::LoadLevel(const char *map, const char *sky, const char *difficulty) {
    SetElementVisible(window, false);
    Properties request;
    request.Set("mapname", map);
    if (sky) request.Set("skyname", sky);
    if (difficulty) request.Set("difficulty", difficulty);
    if (MenuHost *game = MenuGame()) game->DeferLevelLoad(request);
}

void DebugMenuHandler::OnLoadLevel1(SystemEventData &) { LoadLevel("level1", "skydome_mars", "trooper"); }
void DebugMenuHandler::OnLoadLevel2(SystemEventData &) { LoadLevel("level2", "skydome_mars", "trooper"); }
void DebugMenuHandler::OnLoadLevel3(SystemEventData &) { LoadLevel("level3", nullptr, "trooper"); }
void DebugMenuHandler::OnLoadLevel4(SystemEventData &) { LoadLevel("level4", nullptr, "trooper"); }
void DebugMenuHandler::OnLoadLevel5(SystemEventData &) { LoadLevel("level5", "skydome_hell", "trooper"); }
void DebugMenuHandler::OnLoadLevel6(SystemEventData &) { LoadLevel("level6", "skydome_hell", "trooper"); }
void DebugMenuHandler::OnLoadLevel7(SystemEventData &) { LoadLevel("level7", nullptr, "trooper"); }
void DebugMenuHandler::OnLoadLevel8(SystemEventData &) { LoadLevel("level8", "skydome_mars", "trooper"); }
void DebugMenuHandler::OnZooEnemy1(SystemEventData &) { LoadLevel("zoo_enemies1", nullptr, nullptr); }
void DebugMenuHandler::OnZooEnemy2(SystemEventData &) { LoadLevel("zoo_enemies2", nullptr, nullptr); }
void DebugMenuHandler::OnZooEnemy3(SystemEventData &) { LoadLevel("zoo_enemies3", nullptr, nullptr); }
void DebugMenuHandler::OnZooEnemyItems(SystemEventData &) { LoadLevel("zoo_items", nullptr, nullptr); }
void DebugMenuHandler::OnDebugLoadDevTest(SystemEventData &) { LoadLevel("devtest", nullptr, nullptr); }
