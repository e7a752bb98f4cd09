-- Run once at start in the application's own script state.
StartModule = "TolvaneGame"
-- Read and ignored: the display size comes from the graphics module.
DisplayWidth = 480
DisplayHeight = 320
