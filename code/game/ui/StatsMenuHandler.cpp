/*
 * Scores a finished level and plays its results back as a timed reveal. UpdateStats needs the
 * elements that Initialize looks up: it computes the score, writes the captions, queues one step
 * per element to reveal, and saves the record. Tick then advances the queued steps together and
 * drops the finished ones until the queue is empty. A tap or the next-level button ends the reveal
 * early through ForceFinishAll, and the button also requests the following level.
 */
#include "code/game/ui/StatsMenuHandler.h"

#include <cmath>
#include <string>

#include "Engine/UIElement.h"
#include "Engine/UIFunctions.h"
#include "System/SystemModuleSound.h"
#include "Util/Log.h"
#include "xo/xoFileSystem.h"
#include "code/game/hooks/LoadHooks.h"
#include "code/game/hooks/MenuHooks.h"
#include "code/game/hooks/ProgressHooks.h"
#include "code/game/hooks/WorldHooks.h"
#include "code/game/level/LevelList.h"
#include "code/game/player/Player.h"
#include "code/game/save/LevelRecords.h"
#include "code/game/save/StatsTracker.h"
#include "code/game/save/UnlockRules.h"
#include "code/game/ui/LevelScore.h"
#include "code/game/ui/MenuHandler.h"

// The Element values below index this table, so both lists must keep the same order and length.
const char *const StatsMenuHandler::kElementNames[16] = {
    "TextRankStats",  "TextTotalScoreN",  "TextLevel1",       "TextHeadshotsN", "TextHeadshotsC", "TextItemsN",
    "TextItemsC",     "TextSecretsN",     "TextSecretsC",     "TextHealthBonusN", "TextHealthBonusC", "TextParN",
    "TextParC",       "TextAccuracyN",    "TextAccuracyC",    "TextUnlocked"};

namespace {

enum Element {
    kRank,
    kTotalN,
    kLevel,
    kHeadshotsN,
    kHeadshotsC,
    kItemsN,
    kItemsC,
    kSecretsN,
    kSecretsC,
    kHealthN,
    kHealthC,
    kParN,
    kParC,
    kAccuracyN,
    kAccuracyC,
    kUnlocked,
};

// Every number of the screen counts up over this many ticks.
const uint32_t kCountDuration = 30;
// The longest par time a level may give, in seconds.
const float kMostParSeconds = 3600.0f;
// A tap before this reveal tick is ignored.
const uint32_t kTapIgnoreTicks = 29;

void SetTextOnUIElement(const boost::weak_ptr<UIElement> &element, const char *value) {
    ::SetTextOnUIElement(element, std::string(value));
}
void SetTextOnUIElement(const boost::weak_ptr<UIElement> &element, unsigned int value) {
    ::SetTextOnUIElement(element, std::to_string(value));
}

// The player's health; 0 without a player.
int PlayerHealth(const WorldHooks &world) {
    // The locked pointer keeps the object alive while its health is read. A null object and one
    // that is not a Player both come out of the cast as null, giving 0.
    boost::shared_ptr<GameObject> object = world.GetPlayer().lock();
    Player *player = dynamic_cast<Player *>(object.get());
    return player ? player->GetHealth() : 0;
}

}  // namespace

// The step holds a strong reference, so the element lives at least as long as its step. It is
// hidden here, before the first tick, so that it can be filled in unseen.
DelayedFadeUIWidget::DelayedFadeUIWidget(const boost::shared_ptr<UIElement> &element, uint32_t delayTicks)
    : element(element), delayTicks(delayTicks) {
    if (element) element->SetVisible(false);
}

DelayedFadeUIWidget::~DelayedFadeUIWidget() { element.reset(); }

void DelayedFadeUIWidget::Tick() {
    ++ticksSoFar;
    // A delay of 30 shows the element on the 30th Tick. From then on each Tick passes this test,
    // which is what keeps a counting step running.
    if (ticksSoFar < delayTicks) return;
    FadeInWidget();
    DoTickOnShow();
}

bool DelayedFadeUIWidget::ForceFinish() {
    // Read before finishing, so the caller learns whether this call revealed anything and one
    // sound can stand for the whole skip.
    const bool shown = FadeInWidget(true);
    DoForceFinish();
    return shown;
}

bool DelayedFadeUIWidget::FadeInWidget(bool silent) {
    // An element already visible is left alone, so the repeated calls from Tick play the sound
    // just once.
    if (!element || element->visible) return false;
    element->SetVisible(true);
    if (gSound && !silent) gSound->PlaySound(GetFadeSoundName());
    return true;
}

bool DelayedFadeUIWidget::ShouldRemove() const { return !element || (element->visible && IsFinished()); }

// The step is rounded down, so the count cannot run past its target: 100 over 30 ticks steps by 3.
// A duration of 0 would divide by zero, hence the test.
CountingUIWidget::CountingUIWidget(const boost::shared_ptr<UIElement> &element, uint32_t delayTicks, uint32_t target,
                                   uint32_t duration)
    : DelayedFadeUIWidget(element, delayTicks),
      targetValue(target),
      stepValue(duration ? uint32_t(float(target) / float(duration)) : target),
      countDuration(duration) {}

void CountingUIWidget::DoTickOnShow() {
    if (countTicks >= countDuration) return;
    ++countTicks;
    // The last tick writes the exact target to make up for the rounding: a target of 100 reaches
    // 87 after 29 ticks, then shows 100. A target below 30 has a step of 0 and stays at 0 until
    // then.
    if (countTicks < countDuration) {
        shownValue += stepValue;
        SetTextOnUIElement(element, shownValue);
    } else {
        SetTextOnUIElement(element, targetValue);
    }
}

void CountingUIWidget::DoForceFinish() { SetTextOnUIElement(element, targetValue); }

const char *CountingUIWidget::GetFadeSoundName() const {
    return targetValue >= countDuration ? "UI/RevealCount" : "UI/Reveal";
}

StatsMenuHandler::StatsMenuHandler() {
    static const MenuEvent<StatsMenuHandler> events[] = {{"NextLevel", &StatsMenuHandler::OnClickNextLevel}};
    AddMenuEvents(*this, events);
}

StatsMenuHandler::~StatsMenuHandler() {
    revealSteps.clear();
    difficultyText.clear();
    mapName.clear();
    for (boost::weak_ptr<UIElement> &element : elements) element.reset();
}

void StatsMenuHandler::OnGameInitialized() {
    // Without menu hooks no tap is heard, and the reveal ends by its own ticks or the next-level
    // button.
    if (MenuHooks *game = CurrentMenuHooks())
        game->ListenToGameEvent(gameEventClient, "Tap", fastdelegate::MakeDelegate(this, &StatsMenuHandler::OnTap));
}

void StatsMenuHandler::Initialize() {
    for (int i = 0; i < 16; ++i) elements[i] = FindMenuWidget(kElementNames[i]);
}

// An element that was not found locks to null; its step is dropped on the first Tick and does not
// hold up the others.
void StatsMenuHandler::AddPlainStep(int element, uint32_t delay) {
    revealSteps.emplace_back(new DelayedFadeUIWidget(elements[element].lock(), delay));
}

void StatsMenuHandler::AddCountingStep(int element, uint32_t delay, uint32_t target) {
    revealSteps.emplace_back(new CountingUIWidget(elements[element].lock(), delay, target, kCountDuration));
}

void StatsMenuHandler::UpdateStats(Properties &bag) {
    if (gSound) {
        // Everything is stopped before the track starts, or the track would be silenced too.
        gSound->StopEverything();
        gSound->StartBackgroundTrack("BackgroundTracks/somber_01", 0.025f);
    }
    float parTime = 0.0f;
    bag.GetRequired("partime", parTime);
    // The par time is kept in the record and earns a bonus for each second
    // under it (its size counts): one of more than an hour is no level's,
    // and would make a record no play could beat.
    if (!(std::fabs(parTime) <= kMostParSeconds)) {
        // The negated test above also catches NaN, which fails every comparison. NaN differs from
        // itself and becomes 0; any other value out of range, such as 5000 or -5000, becomes 3600.
        const float held = parTime == parTime ? kMostParSeconds : 0.0f;
        LogPrintf("ERROR: game:UpdateResultsScreen: a par time of %g seconds is past %g; %g is used\n",
                  double(parTime), double(kMostParSeconds), double(held));
        parTime = held;
    }
    bag.GetRequired("difficulty", difficultyText);
    bag.GetRequired("mapname", mapName);
    const Difficulty d = GetDifficultyForText(difficultyText);

    ProgressHooks *progress = CurrentProgressHooks();
    const WorldHooks *world = CurrentWorldHooks();
    const StatsTracker stats = progress ? progress->GetStatsNow() : StatsTracker();
    const int health = world ? PlayerHealth(*world) : 0;
    const LevelScore score = ComputeLevelScore(stats, stats.GetElapsedTime(), parTime, d, health);

    SetTextOnUIElement(elements[kLevel], mapName);
    // The text is a reference, not a copy, so score and healthText must outlive the rows.
    struct Row {
        Element c, n;
        const std::string &text;
        uint32_t points;
    };
    // Written with its sign: a player below zero shows it.
    const std::string healthText = std::to_string(health);
    const Row rows[] = {{kAccuracyC, kAccuracyN, score.accuracyText, score.accuracyPoints},
                        {kHeadshotsC, kHeadshotsN, score.headshotText, score.headshotPoints},
                        {kItemsC, kItemsN, score.itemsText, score.itemsPoints},
                        {kSecretsC, kSecretsN, score.secretsText, score.secretsPoints},
                        {kParC, kParN, score.parText, score.parBonus},
                        {kHealthC, kHealthN, healthText, score.healthBonus}};
    // Captions appear on ticks 30, 60 and so on to 180, each number 15 ticks after its caption.
    // The last number counts from tick 195 to 224, the total from 225 to 254, and the rank follows
    // on 255. Adding a row or changing the count's duration means moving the two fixed delays
    // below.
    uint32_t delay = 30;
    for (const Row &row : rows) {
        SetTextOnUIElement(elements[row.c], row.text);
        AddPlainStep(row.c, delay);
        AddCountingStep(row.n, delay + 15, row.points);
        delay += 30;
    }
    AddCountingStep(kTotalN, 225, score.total);
    SetTextOnUIElement(elements[kRank], score.rank);
    AddPlainStep(kRank, 255);

    const std::string next = GetNextDifficultyForDifficulty(d);
    // Read before the record is saved and again after it, so the difference shows what this very
    // result unlocked.
    const bool before = IsNewGameDifficultyUnlocked(next);
    Properties record;
    record.Set("difficulty", difficultyText);
    record.Set("partime", score.parText);
    record.Set("secrets", score.secretsText);
    record.Set("score", (unsigned int)score.total);
    record.Set("rank", score.rank);
    // A difficulty none of the game's (from a planted challenge, say) is no
    // result a play can reach: it is shown, never kept. A level started
    // without a choice has none and plays as cadet.
    if (difficultyText.empty() || difficultyText == "cadet" || difficultyText == "trooper" ||
        difficultyText == "veteran" || difficultyText == "elite")
        SaveLevelStats(mapName, record);
    else
        LogPrintf("ERROR: the result of '%s' at the difficulty '%s' is not kept: that is none of the game's\n",
                  mapName.c_str(), vesk::PrintableText(difficultyText.data(), difficultyText.size(), 64).c_str());
    const bool after = IsNewGameDifficultyUnlocked(next);
    const char *unlocked = "";
    // Both readings are needed: a difficulty that was open already is not announced again.
    // Otherwise the empty text clears whatever the element showed before.
    if (!before && after && d == kDifficultyTrooper) unlocked = "UNLOCK_VET";
    if (!before && after && d == kDifficultyVeteran) unlocked = "UNLOCK_EL";
    SetTextOnUIElement(elements[kUnlocked], unlocked);

    // After the campaign's last level and the bonus map the button leads to
    // the main menu, and says so.
    Properties following;
    // The label is drawn from the same look-up the button uses, so the two cannot disagree about
    // where it leads.
    GetPropertiesForNextLevel(mapName, following);
    std::string nextMap;
    following.Get("mapname", nextMap);
    SetElementText("StatsScreen_next_text", IsFrontEnd(nextMap) ? "ST_MAIN_MENU" : "ST_NEXT");

    revealing = true;
    revealTicks = 0;
}

void StatsMenuHandler::Tick() {
    if (!revealing) return;
    ++revealTicks;
    // All steps advance before any is removed, so a step that finishes on this tick leaves the
    // queue on the same tick.
    for (const auto &step : revealSteps) step->Tick();
    for (auto it = revealSteps.begin(); it != revealSteps.end();) {
        // Erasing a step releases its hold on the element, which stays visible.
        if ((*it)->ShouldRemove())
            it = revealSteps.erase(it);
        else
            ++it;
    }
    if (revealSteps.empty()) revealing = false;
}

void StatsMenuHandler::ForceFinishAll() {
    revealing = false;
    // Everything still hidden shows at once with one reveal sound: a sound
    // for each, all on one tick, would sum to one loud crack.
    bool shown = false;
    // The |= calls ForceFinish on every step; a short-circuiting || would stop at the first one
    // shown and leave the rest hidden.
    for (const auto &step : revealSteps) shown |= step->ForceFinish();
    revealSteps.clear();
    if (shown && gSound) gSound->PlaySound("UI/Reveal");
}

void StatsMenuHandler::OnTap(Properties &) {
    // Taps count from tick 30, when the first caption appears, so a tap left over from play does
    // not skip the screen.
    if (revealing && revealTicks > kTapIgnoreTicks) ForceFinishAll();
}

void StatsMenuHandler::OnClickNextLevel(SystemEventData &) {
    if (gSound) gSound->StopBackgroundTrack(false);
    // Safe to call when the reveal is over: with no steps left it shows nothing and plays no
    // sound.
    ForceFinishAll();
    // The name is empty until UpdateStats has run, and then there is no level to go on from.
    if (mapName.empty()) return;
    if (LoadHooks *loads = CurrentLoadHooks()) loads->DeferLoad(NextLevelRequest(mapName).At(difficultyText));
}

LevelRequest StatsMenuHandler::NextLevelRequest(const std::string &level) {
    // Only a listed level leads on: any other ends at the main menu.
    const LevelListRow *next = FindLevel(level) ? NextLevel(level) : nullptr;
    // Reached both for a name not in the list and for a listed level that has no successor.
    if (!next) return LevelRequest::Level(kFrontEndName);
    return LevelRequest::Level(next->name, next->sky);
}

void StatsMenuHandler::GetPropertiesForNextLevel(const std::string &level, Properties &bag) {
    const LevelRequest next = NextLevelRequest(level);
    bag.Set("mapname", next.level);
    // For the front end the key is not written at all, so a sky already in the bag would stay
    // there.
    if (!IsFrontEnd(next.level)) bag.Set("skyname", next.sky);
}
