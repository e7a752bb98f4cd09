#include <gtest/gtest.h>

#include "kit/ShippedLevels.h"

namespace {

// Every test of the game starts with the shipped levels listed, as the game
// lists them once it has started: the menus, the saved progress and the
// results screen read the list without a game running.
class ShippedLevelsListed : public ::testing::Environment {
public:
    void SetUp() override { testkit::LoadShippedLevels(); }
};

::testing::Environment *const kListed = ::testing::AddGlobalTestEnvironment(new ShippedLevelsListed);

}  // namespace
