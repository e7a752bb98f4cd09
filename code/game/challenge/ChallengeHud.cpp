/*
 * Turns a challenge's targets and the player's progress into the text of a UI widget. On a tick
 * the caller passes the targets, the play data, the score and the multiplier. The text is rebuilt
 * from nothing, with a line for a target only when it is set, and is then sent to the widget as a
 * "SetText" message. No state carries over from one tick to the next, so a changed target shows at
 * once.
 */
#include "code/game/challenge/ChallengeHud.h"

#include <cstdint>
#include <cstdio>

#include "Engine/Properties.h"
#include "Engine/UIElement.h"
#include "Engine/UIFunctions.h"
#include "Util/WholeNumber.h"
#include "code/game/challenge/AggregatePlayData.h"

namespace Challenge {

namespace {

// A score with commas between groups of three digits; the sign rides on the
// leading group. The buffer holds at least 15 bytes.
void FormatScore(char *buffer, size_t size, int value) {
    // The value is widened before it is negated, because the lowest int has no positive
    // counterpart in an int. For -1234567, m is 1234567 and splits into 1, 234 and 567, which
    // prints as "-1,234,567".
    const int sign = value < 0 ? -1 : 1;
    const int64_t m = value < 0 ? -int64_t(value) : int64_t(value);
    const int billions = int(m / 1000000000);
    const int millions = int((m % 1000000000) / 1000000);
    const int thousands = int((m % 1000000) / 1000);
    const int units = int(m % 1000);
    if (billions != 0)
        snprintf(buffer, size, "%i,%03i,%03i,%03i", billions * sign, millions, thousands, units);
    else if (millions != 0)
        snprintf(buffer, size, "%i,%03i,%03i", millions * sign, thousands, units);
    else if (thousands != 0)
        snprintf(buffer, size, "%i,%03i", thousands * sign, units);
    else if (units != 0)
        snprintf(buffer, size, "%i", units * sign);
    else
        snprintf(buffer, size, "0");
}

}  // namespace

Hud::Hud(boost::shared_ptr<UIElement> element) : element(element) {}

Hud::~Hud() {}

void Hud::Tick(const ChallengeTargets &targets, const AggregatePlayData *playData, int score, int multiplier) {
    if (!playData || !element) return;
    text.clear();
    char line[256];
    if (targets.targetScore != -1) {
        // The longest result, "-2,147,483,648", takes 14 characters and a NUL, so 16 bytes are
        // enough.
        char now[16], goal[16];
        FormatScore(now, sizeof(now), score);
        FormatScore(goal, sizeof(goal), targets.targetScore);
        text += std::string("Score: ") + now + " / " + goal + "\n";
    }
    // A challenge with a score target but no multiplier target still shows the multiplier, without
    // a goal, because it affects how fast the score grows.
    if (targets.targetMultiplier != -1) {
        snprintf(line, sizeof(line), "Multiplier: %i / %i\n", multiplier, targets.targetMultiplier);
        text += line;
    } else if (targets.targetScore != -1) {
        snprintf(line, sizeof(line), "Multiplier: %i\n", multiplier);
        text += line;
    }
    // Minutes are not split into hours: 125 seconds against a target of 300 reads "2:05 / 5:00",
    // and 3900 seconds reads "65:00".
    if (targets.targetTime != -1) {
        const int t = playData->MapTimeSec();
        snprintf(line, sizeof(line), "Time: %01i:%02i / %01i:%02i\n", t / 60, t % 60, targets.targetTime / 60,
                 targets.targetTime % 60);
        text += line;
    }
    if (targets.targetItemsTaken != -1) {
        snprintf(line, sizeof(line), "Items: %i / %i\n", playData->ItemsTaken(), targets.targetItemsTaken);
        text += line;
    }
    // Zero is a real target, so a challenge that allows no damage still gets its line, "Damage: 0
    // / 0" at the start.
    if (targets.targetDamageTaken != -1) {
        snprintf(line, sizeof(line), "Damage: %i / %i\n", playData->DamageTaken(), targets.targetDamageTaken);
        text += line;
    }
    // The exact float comparison works because -1.0 is stored without rounding. Percentages are
    // cut, not rounded: 0.456 shows as 45%.
    if (targets.targetAccuracy != -1.0f) {
        snprintf(line, sizeof(line), "Accuracy: %i%% / %i%%\n", TruncateToInt(playData->ShotAccuracy() * 100.0f),
                 TruncateToInt(targets.targetAccuracy * 100.0f));
        text += line;
    }
    if (targets.targetKills != -1) {
        snprintf(line, sizeof(line), "Kills: %i / %i\n", playData->MonstersKilled(), targets.targetKills);
        text += line;
    }
    if (targets.targetSecretsTaken != -1) {
        snprintf(line, sizeof(line), "Secrets: %i / %i\n", playData->SecretsTaken(), targets.targetSecretsTaken);
        text += line;
    }
    // Sent even when no target is set; the empty text then replaces whatever the widget showed.
    Properties payload;
    payload.Set("text", text);
    SetElementRecvMessage(boost::weak_ptr<UIElement>(element), "SetText", payload);
}

}  // namespace Challenge
