-- Run once when the game module starts: the front end comes first.
StartLevel = "mainmenu"
