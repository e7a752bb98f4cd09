#pragma once
#include "Engine/Application.h"

// The game's application: knows the game module by its class name
// "TolvaneGame" and prepares the math tables before the engine starts.
// Makes the game module; it lives with the module, which the shell only
// knows by this maker.
Application::ModulePtr CreateTolvaneGame(Properties &props);

class TolvaneApplication : public Application {
public:
    TolvaneApplication();
    bool Initialize() override;

    // Makes a new TolvaneApplication into gApplication (releasing any held
    // before); answers whether gApplication holds one.
    static bool Create();
};
