// The binding table: which key does what, and the keys the texts name.
#include "code/game/ui/KeyBindings.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "FrontEndKit.h"
#include "kit/ScriptSources.h"
#include "Target/desktop/DesktopStringTable.h"

namespace {

const char *const kFire = "OnClickPlayerMain_FireStart";

// The shipped texts that name keys read as they did before they named them
// from the table, and every placeholder in the table names a bound action.
TEST(KeyBindingsTest, TheShippedTableGivesTheShippedTextsTheirKeys) {
    const std::string source = testkit::SourceTreeText("content/strings/strings.tbl");
    ASSERT_FALSE(source.empty());
    DesktopStringTable table;
    ASSERT_TRUE(table.Parse(source, "strings.tbl"));
    const KeyBindings &shipped = KeyBindings::Shipped();
    const struct {
        const char *key, *text;
    } cases[] = {
        {"WARNING_COVER", "Take cover! (Shift)"},
        {"WARNING_UNCOVER", "Leave cover! (Shift)"},
        {"WARNING_DODGE", "Dodge! (Shift)"},
        {"PROMPT_SHAKE_NOW", "Press Space to break free"},
        // A keys-only player is told the key that taps the world.
        {"STORY_DOOR_TAP", "The door is barred. Click or press Enter to force it."},
        {"HELP_CALIBRATE",
         "Calibrating: leave the crosshair where you like it and choose Calibrate in the pause menu (Escape). "
         "That aim becomes the centre."},
        {"HELP_HUD",
         "The screen: health, weapon and ammunition around the edges. Click its buttons, or use the keys: Ctrl or "
         "F fires (the minigun while held), R reloads, Q changes weapon, Shift dodges."},
        {"HELP_HUD2",
         "Pausing (the pause button or Escape) stops the game; its menu changes the settings and leads back to "
         "the main menu. When a monster grabs you, press Space to break free."},
    };
    for (const auto &c : cases) EXPECT_EQ(shipped.FillKeyNames(table.Lookup(c.key)), c.text) << c.key;
    std::istringstream lines(source);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#' || line.find('=') == std::string::npos) continue;
        const std::string key = line.substr(0, line.find_last_not_of(' ', line.find('=') - 1) + 1);
        const std::string filled = shipped.FillKeyNames(table.Lookup(key));
        EXPECT_EQ(filled.find("{key"), std::string::npos) << key << ": " << filled;
    }
}

TEST(KeyBindingsTest, PlaceholdersNameTheKeysAndLeaveAllElseAsWritten) {
    const KeyBindings bindings({
        {kKeyLeftCtrl, kFire, true},
        {kKeyF, kFire, true},
        {kKeyLeftShift, "Evade", true},
        {kKeyRightShift, "Evade", true},
        {kKeyE, "Use", false},
    });
    const struct {
        const char *text, *filled;
    } cases[] = {
        {"Dodge! ({key:Evade})", "Dodge! (Shift)"},
        {"{keys:OnClickPlayerMain_FireStart} fires", "Ctrl or F fires"},
        {"{key:OnClickPlayerMain_FireStart}", "Ctrl"},
        {"{keys:Evade}", "Shift"},  // a pair is named once
        {"{key:Use}{key:Use}", "EE"},
        {"{key:Shake} shakes", "Space shakes"},
        {"{key:Jump} and {keys:}", "{key:Jump} and {keys:}"},  // nothing bound
        {"{key:Evade", "{key:Evade"},
        {"{{key:Evade}}", "{Shift}"},
        {"{Evade} {KEY:Evade} {key :Evade}", "{Evade} {KEY:Evade} {key :Evade}"},
        {"", ""},
        {"}{", "}{"},
    };
    for (const auto &c : cases) EXPECT_EQ(bindings.FillKeyNames(c.text), c.filled) << c.text;
    // A long name is no placeholder; nor is a long run of braces anything.
    const std::string longName = "{key:" + std::string(200, 'a') + "}";
    EXPECT_EQ(bindings.FillKeyNames(longName), longName);
    const std::string braces(1 << 16, '{');
    EXPECT_EQ(bindings.FillKeyNames(braces + "}"), braces + "}");
}

// A key's first row is its; an action's keys come in the table's order, and
// a row with no action binds nothing.
TEST(KeyBindingsTest, RowsAnswerForTheirKeysAndActionsInTheirOrder) {
    const KeyBindings bindings({
        {kKeyQ, "Change", true},
        {kKeyR, "Reload", true},
        {kKeyQ, "Reload", false},  // Q is Change's already
        {kKeyT, "", true},
        {kKeyF, "Change", false},
    });
    ASSERT_NE(bindings.ForKey(kKeyQ), nullptr);
    EXPECT_EQ(bindings.ForKey(kKeyQ)->action, "Change");
    EXPECT_EQ(bindings.ForKey(kKeyT), nullptr);
    EXPECT_EQ(bindings.ForKey(kKeyZ), nullptr);
    EXPECT_FALSE(bindings.ForKey(kKeyF)->needsShownButton);
    EXPECT_EQ(bindings.KeysFor("Change"), (std::vector<DesktopKey>{kKeyQ, kKeyF}));
    EXPECT_EQ(bindings.KeysFor("Reload"), (std::vector<DesktopKey>{kKeyR}));
    EXPECT_TRUE(bindings.KeysFor("").empty());
    EXPECT_EQ(bindings.Actions(), (std::vector<std::string>{"Change", "Reload"}));
    EXPECT_EQ(bindings.ActionIndex("Reload"), 1);
    EXPECT_EQ(bindings.ActionIndex("Jump"), -1);
}

// A lent table is the one in use while it lives, and lendings nest.
TEST(KeyBindingsTest, ALentTableIsInUseWhileItLives) {
    const KeyBindings a({{kKeyA, "Evade", true}}), b({{kKeyB, "Evade", true}});
    const unsigned before = KeyBindings::InUseGeneration();
    EXPECT_EQ(&KeyBindings::InUse(), &KeyBindings::Shipped());
    {
        KeyBindings::Lend lendA(a);
        EXPECT_EQ(&KeyBindings::InUse(), &a);
        {
            KeyBindings::Lend lendB(b);
            EXPECT_EQ(&KeyBindings::InUse(), &b);
        }
        EXPECT_EQ(&KeyBindings::InUse(), &a);
    }
    EXPECT_EQ(&KeyBindings::InUse(), &KeyBindings::Shipped());
    EXPECT_NE(KeyBindings::InUseGeneration(), before);
}

}  // namespace
