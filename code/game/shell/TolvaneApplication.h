#pragma once
#include "Engine/Application.h"

// The game's application: knows the game module by its class name
// "TolvaneGame" and prepares the math tables before the engine starts.
class TolvaneApplication : public Application {
public:
    TolvaneApplication();
    bool Initialize() override;

    // Makes a new TolvaneApplication into gApplication (releasing any held
    // before); answers whether gApplication holds one.
    static bool Create();
};
