/*
 * Puts a level's stored stats into five text widgets of a menu. Find looks the widgets up by name
 * and has to run before Show, which reads the stats afresh on each call, so a changed record
 * appears only once Show runs again.
 */
#include "code/game/ui/LevelRecordWidgets.h"

#include "Engine/Properties.h"
#include "Engine/UIElement.h"
#include "Engine/UIFunctions.h"
#include "code/game/save/LevelRecords.h"
#include "code/game/ui/MenuHandler.h"

// Matches exactly, case included: "cadet" gives "DIFF_EASY", while an unknown or empty tag comes
// back unchanged.
std::string GetLocalizedStringForDifficultyTag(const std::string &tag) {
    if (tag == "cadet") return "DIFF_EASY";
    if (tag == "trooper") return "DIFF_MED";
    if (tag == "veteran") return "DIFF_HARD";
    if (tag == "elite") return "DIFF_ELITE";
    return tag;
}

void LevelRecordWidgets::Find(const std::string &score, const std::string &parTime, const std::string &difficulty,
                              const std::string &secrets, const std::string &rank) {
    scoreText = FindMenuWidget(score);
    parTimeText = FindMenuWidget(parTime);
    difficultyText = FindMenuWidget(difficulty);
    secretsText = FindMenuWidget(secrets);
    rankText = FindMenuWidget(rank);
}

void LevelRecordWidgets::Show(const std::string &level) const {
    const Properties stats = GetLevelStats(level);
    unsigned int score = 0;
    std::string parTime, secrets, difficulty, rank;
    stats.Get("score", score);
    stats.Get("partime", parTime);
    stats.Get("secrets", secrets);
    stats.Get("difficulty", difficulty);
    stats.Get("rank", rank);
    SetTextOnUIElement(scoreText, std::to_string(score));
    SetTextOnUIElement(parTimeText, parTime);
    // The one stat translated on its way to the widget; par time, secrets and rank go in as read.
    SetTextOnUIElement(difficultyText, GetLocalizedStringForDifficultyTag(difficulty));
    SetTextOnUIElement(secretsText, secrets);
    SetTextOnUIElement(rankText, rank);
}
