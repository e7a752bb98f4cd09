#pragma once
#include <boost/weak_ptr.hpp>
#include <string>

#include "Engine/Event.h"
#include "Engine/SystemEvents.h"
#include "code/game/save/LevelList.h"
#include "code/game/ui/MenuHandler.h"

class UIElement;

// The display key of a saved result's difficulty tag ("veteran" gives
// "DIFF_HARD"); any other text, such as "NO_SCORE", comes back unchanged.
std::string GetLocalizedStringForDifficultyTag(const std::string &tag);

// The five texts a view shows a level's best result in.
struct LevelRecordWidgets {
    // Looks the texts up by their names.
    void Find(const std::string &score, const std::string &parTime, const std::string &difficulty,
              const std::string &secrets, const std::string &rank);
    // Writes the best result saved for the level: the score in digits ("0"
    // without a record), then the texts as saved.
    void Show(const std::string &level) const;

    boost::weak_ptr<UIElement> scoreText;
    boost::weak_ptr<UIElement> parTimeText;
    boost::weak_ptr<UIElement> difficultyText;
    boost::weak_ptr<UIElement> secretsText;
    boost::weak_ptr<UIElement> rankText;
};

// The front end's free-play view: one campaign level at a time with its
// picture, title and best result; previous and next wrap round the
// campaign, and choosing an unlocked level opens the difficulty view for it.
// A locked level is shown with its picture dimmed under the lock.
class LoadMenuHandler : public EventClient<SystemEventData>, public MenuHandler {
public:
    static const int kLevelCount = kCampaignLevelCount;
    // The four click events, in the order they are added and subscribed.
    static const char *const kEvents[4];

    LoadMenuHandler();
    ~LoadMenuHandler() override;
    LoadMenuHandler(const LoadMenuHandler &) = delete;
    LoadMenuHandler &operator=(const LoadMenuHandler &) = delete;

    // Looks the level's widgets up and refreshes; the level shown stays.
    void Initialize() override;
    void Shutdown() override;
    void UpdateScreen();

    void OnClickLoadMenu_LoadGame(SystemEventData &);
    void OnClickLoadMenu_NextMap(SystemEventData &);
    void OnClickLoadMenu_PrevMap(SystemEventData &);
    void OnClickLoadMenu_Back(SystemEventData &);

    // The campaign level by place ("level1" for index 0) and the sky it loads
    // with; empty past the campaign.
    static std::string GetScriptLevelNameForIndex(int index);
    static std::string GetScriptSkyboxNameForIndex(int index);

    boost::weak_ptr<UIElement> thumbnails[kLevelCount];
    int currentLevel = 0;
    boost::weak_ptr<UIElement> titleText;
    LevelRecordWidgets record;
    boost::weak_ptr<UIElement> lockOverlay;
};
