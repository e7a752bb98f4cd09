// The platform's keys by name: what a binding or a text names them by.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Target/desktop/ShellPlatform.h"

namespace {

// Every key has a name of its own, and the name finds the key again.
TEST(ShellKeysTest, EveryKeyHasOneNameThatFindsItAgain) {
    std::set<std::string> names;
    for (int k = 0; k < kDesktopKeyCount; ++k) {
        const char *name = DesktopKeyName(DesktopKey(k));
        ASSERT_NE(name, nullptr) << k;
        EXPECT_TRUE(names.insert(name).second) << "twice: " << name;
        DesktopKey found = kDesktopKeyCount;
        EXPECT_TRUE(DesktopKeyFromName(name, found)) << name;
        EXPECT_EQ(found, DesktopKey(k)) << name;
    }
    EXPECT_EQ(DesktopKeyName(kDesktopKeyCount), nullptr);
    EXPECT_EQ(DesktopKeyName(DesktopKey(-1)), nullptr);
    EXPECT_EQ(DesktopKeyLabel(kDesktopKeyCount), "");
}

TEST(ShellKeysTest, NamesAndCapsAsAPlayerWritesAndReadsThem) {
    const struct {
        const char *name;
        DesktopKey key;
        const char *label;
    } cases[] = {
        {"E", kKeyE, "E"},           {"e", kKeyE, "E"},
        {"7", kKey7, "7"},           {"Escape", kKeyEscape, "Escape"},
        {"Space", kKeySpace, "Space"}, {"LeftShift", kKeyLeftShift, "Shift"},
        {"RightShift", kKeyRightShift, "Shift"}, {"LeftCtrl", kKeyLeftCtrl, "Ctrl"},
        {"RightAlt", kKeyRightAlt, "Alt"},     {"F12", kKeyF12, "F12"},
        {"Up", kKeyUp, "Up"},
    };
    for (const auto &c : cases) {
        DesktopKey key = kDesktopKeyCount;
        EXPECT_TRUE(DesktopKeyFromName(c.name, key)) << c.name;
        EXPECT_EQ(key, c.key) << c.name;
        EXPECT_EQ(DesktopKeyLabel(key), c.label) << c.name;
    }
    // Only a lone letter goes by either case; nothing else is guessed at.
    for (const char *unknown : {"", "escape", "Shift", "F13", "EE", "f1", "Left Shift", "E\n"}) {
        DesktopKey key = kKeyQ;
        EXPECT_FALSE(DesktopKeyFromName(unknown, key)) << unknown;
        EXPECT_EQ(key, kKeyQ) << unknown;
    }
}

}  // namespace
