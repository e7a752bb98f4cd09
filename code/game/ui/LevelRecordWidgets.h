#pragma once
#include <boost/weak_ptr.hpp>
#include <string>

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
