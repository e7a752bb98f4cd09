#pragma once
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Event.h"
#include "Engine/Properties.h"
#include "Engine/SystemEvents.h"
#include "code/game/hooks/LevelRequest.h"
#include "code/game/ui/MenuHandler.h"

class UIElement;

// One element of the statistics screen revealed on a given tick: hidden
// when the step is made, shown with a sound once its tick has come.
class DelayedFadeUIWidget {
public:
    DelayedFadeUIWidget(const boost::shared_ptr<UIElement> &element, uint32_t delayTicks);
    virtual ~DelayedFadeUIWidget();
    DelayedFadeUIWidget(const DelayedFadeUIWidget &) = delete;
    DelayedFadeUIWidget &operator=(const DelayedFadeUIWidget &) = delete;

    virtual void DoTickOnShow() {}
    virtual bool IsFinished() const { return true; }
    virtual void DoForceFinish() {}
    virtual const char *GetFadeSoundName() const { return "UI/Reveal"; }

    void Tick();
    // Shows the element at once and finishes whatever it still had to do;
    // true when it was hidden till then. Silent: a skip plays one sound for
    // all it shows.
    bool ForceFinish();
    // Shows the element with its sound (none when silent); true when it was
    // hidden till then.
    bool FadeInWidget(bool silent = false);
    // Done: no element, or shown and finished.
    bool ShouldRemove() const;

    boost::shared_ptr<UIElement> element;
    uint32_t delayTicks;
    uint32_t ticksSoFar = 0;
};

// A number that counts up from 0 to its target once it is shown.
class CountingUIWidget : public DelayedFadeUIWidget {
public:
    CountingUIWidget(const boost::shared_ptr<UIElement> &element, uint32_t delayTicks, uint32_t target,
                     uint32_t duration);

    void DoTickOnShow() override;
    bool IsFinished() const override { return countTicks >= countDuration; }
    void DoForceFinish() override;
    // A number too small to count visibly is only revealed.
    const char *GetFadeSoundName() const override;

    uint32_t targetValue;
    uint32_t shownValue = 0;
    uint32_t stepValue;
    uint32_t countTicks = 0;
    uint32_t countDuration;
};

// The end-of-level statistics screen: scores the level, writes its rows into
// the level's named text elements and reveals them one by one while the
// numbers count up; its next-level button leads on. The window around the
// elements, and when it shows, belong to the level's content.
class StatsMenuHandler : public EventClient<SystemEventData>, public MenuHandler {
public:
    // The elements, in the order they are looked up.
    static const char *const kElementNames[16];

    StatsMenuHandler();
    ~StatsMenuHandler() override;
    StatsMenuHandler(const StatsMenuHandler &) = delete;
    StatsMenuHandler &operator=(const StatsMenuHandler &) = delete;

    // Once the game's events exist: taps finish the reveal.
    void OnGameInitialized();
    void Initialize() override;
    // Scores the finished level ("partime", "difficulty", "mapname"), fills
    // the screen, saves the record and starts the reveal.
    void UpdateStats(Properties &bag);
    // One unpaused game tick of the reveal.
    void Tick();
    void OnTap(Properties &);
    void OnClickNextLevel(SystemEventData &);
    // The campaign level after `level`, with its sky; the front end after
    // the campaign's last level, a bonus map or any other name.
    static LevelRequest NextLevelRequest(const std::string &level);
    // The same as the end-of-level checkpoint reads it: "mapname", and
    // "skyname" for a level.
    static void GetPropertiesForNextLevel(const std::string &level, Properties &bag);

    bool IsRevealing() const { return revealing; }
    uint32_t GetRevealTicks() const { return revealTicks; }
    size_t GetRevealStepCount() const { return revealSteps.size(); }

    EventClient<Properties> gameEventClient;
    // By kElementNames.
    boost::weak_ptr<UIElement> elements[16];
    std::string mapName;
    std::string difficultyText;

private:
    void ForceFinishAll();
    void AddPlainStep(int element, uint32_t delay);
    void AddCountingStep(int element, uint32_t delay, uint32_t target);

    bool revealing = false;
    uint32_t revealTicks = 0;
    std::vector<std::unique_ptr<DelayedFadeUIWidget> > revealSteps;
};
