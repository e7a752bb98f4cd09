-- Run once when the game module starts. The front-end level comes with the
-- sample campaign; until then no level is loaded.
StartLevel = ""
