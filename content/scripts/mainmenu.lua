-- The front end: a title over a backdrop, the build's version, the main
-- menu's six buttons down the left and, on the right, the emblem with its
-- line of text or the one sub-view that is open. The difficulty and about
-- views exist so far; the buttons of the views still to come close whatever
-- view is open.

require("MenuWidgets")

-- The difficulty view: four difficulties and Back in one group, which the
-- question over an existing checkpoint replaces. Trooper, veteran and elite
-- sit on bars that dim while their difficulty is locked.
local function DifficultyView()
	Text("MainMenu_difficulty_title", 0, 10, 272, 24, "MM_DIFFICULTY", 0.8)
	Button("DCadet_button_01", 24, 0, 224, 26, "MM_CADET", "DifficultyCadet", { 0.6, 1, 0.6 })
	Button("DTrooper_bar_01", 24, 32, 224, 26, "MM_TROOPER", "DifficultyTrooper", { 1, 1, 0.6 })
	Button("DVeteran_bar_01", 24, 64, 224, 26, "MM_VETERAN", "DifficultyVeteran", { 1, 0.75, 0.45 })
	Button("DElite_bar_01", 24, 96, 224, 26, "MM_ELITE", "DifficultyElite", { 1, 0.45, 0.4 })
	Button("Dback_button_01", 72, 138, 128, 24, "MM_BACK", "Dback")
	game:CacheUI({ classname = "UIElement", name = "MainMenu_difficulty_selection_buttons",
	               x = 0, y = 36, w = 272, h = 164,
	               children = { { name = "DCadet_button_01" }, { name = "DTrooper_bar_01" },
	                            { name = "DVeteran_bar_01" }, { name = "DElite_bar_01" },
	                            { name = "Dback_button_01" } } })

	Text("ConfirmNewGame_text", 0, 24, 272, 24, "MM_CONFIRM_NEW_GAME")
	Text("ConfirmNewGame_text2", 0, 48, 272, 24, "MM_CONFIRM_NEW_GAME_2")
	Button("ConfirmNewGame_yes", 24, 96, 104, 28, "MM_YES", "OnClickMainMenu_ConfirmNewGameYes")
	Button("ConfirmNewGame_no", 144, 96, 104, 28, "MM_NO", "OnClickMainMenu_ConfirmNewGameNo")
	game:CacheUI({ classname = "UIElement", name = "ConfirmNewGame", x = 0, y = 36, w = 272, h = 164,
	               visible = false,
	               children = { { name = "ConfirmNewGame_text" }, { name = "ConfirmNewGame_text2" },
	                            { name = "ConfirmNewGame_yes" }, { name = "ConfirmNewGame_no" } } })

	game:CacheUI({ classname = "UIWindow", name = "MainMenu_difficulty_bg_01", x = 184, y = 84, w = 272, h = 208,
	               material = "menu_window", bordersize = 8, visible = false,
	               children = { { name = "MainMenu_difficulty_title" },
	                            { name = "MainMenu_difficulty_selection_buttons" },
	                            { name = "ConfirmNewGame" } } })
end

-- A page of text that wraps inside the window.
local function Page(name, key)
	game:CacheUI({ classname = "UITextBox", name = name, x = 12, y = 36, w = 248, h = 124,
	               font = "uifont", fontscale = 0.6, alignment = "left", text = key })
end

-- A window of the about view: a title, its pages or text, its buttons.
local function AboutWindow(name, title, children)
	Text(name .. "_title", 0, 10, 272, 24, title, 0.8)
	table.insert(children, 1, { name = name .. "_title" })
	game:CacheUI({ classname = "UIElement", name = name, x = 0, y = 0, w = 272, h = 208, visible = false,
	               children = children })
end

-- A window of pages turned with the arrows below them; Back closes it.
local function PagedWindow(name, title, pages, back, forward, backward)
	local children = {}
	for _, page in ipairs(pages) do
		Page(page[1], page[2])
		children[#children + 1] = { name = page[1] }
	end
	Button(name .. "_prev", 12, 168, 56, 28, "ABOUT_PREV", backward)
	Button(name .. "_back", 80, 168, 112, 28, "MM_BACK", back)
	Button(name .. "_next", 204, 168, 56, 28, "ABOUT_NEXT", forward)
	children[#children + 1] = { name = name .. "_prev" }
	children[#children + 1] = { name = name .. "_back" }
	children[#children + 1] = { name = name .. "_next" }
	AboutWindow(name, title, children)
end

-- The about view: a panel of buttons, and the windows that take its place.
local function AboutView()
	local panel = {
		{ "AboutMenu_button_help", "ABOUT_HELP", "AHelp" },
		{ "AboutMenu_button_credits", "ABOUT_CREDITS", "ACredits" },
		{ "AboutMenu_button_legal", "ABOUT_LEGAL", "ALegal" },
		{ "AboutMenu_button_other_games", "ABOUT_OTHER_GAMES", "AOthergames" },
		{ "AboutMenu_button_support", "ABOUT_SUPPORT", "ASupport" },
	}
	local buttons = { { name = "AboutMenu_title" } }
	Text("AboutMenu_title", 0, 10, 272, 24, "MM_ABOUT", 0.8)
	for i, b in ipairs(panel) do
		Button(b[1], 48, 36 + (i - 1) * 30, 176, 26, b[2], b[3])
		buttons[#buttons + 1] = { name = b[1] }
	end
	Button("AboutMenu_button_back", 72, 176, 128, 24, "MM_BACK", "ABack")
	buttons[#buttons + 1] = { name = "AboutMenu_button_back" }
	game:CacheUI({ classname = "UIElement", name = "AboutMenuButtons", x = 0, y = 0, w = 272, h = 208,
	               children = buttons })

	Page("LegalWindow_text", "ABOUT_LEGAL_TEXT")
	Button("LegalWindow_back", 80, 168, 112, 28, "MM_BACK", "LegalWindowBack")
	AboutWindow("LegalWindow", "ABOUT_LEGAL", { { name = "LegalWindow_text" }, { name = "LegalWindow_back" } })

	PagedWindow("HelpWindow", "ABOUT_HELP",
	            { { "HelpWindowTilt", "HELP_TILT" }, { "HelpWindowCalibrate", "HELP_CALIBRATE" },
	              { "HelpWindowHud", "HELP_HUD" }, { "HelpWindowHud2", "HELP_HUD2" },
	              { "HelpWindowFreePlay", "HELP_FREE_PLAY" } },
	            "HelpWindowBack", "HelpWindowSwitchForward", "HelpWindowSwitchBackward")
	PagedWindow("CreditsWindow", "ABOUT_CREDITS",
	            { { "TextCreditsInfo", "CREDITS_1" }, { "TextCreditsInfo2", "CREDITS_2" },
	              { "TextCreditsInfo3", "CREDITS_3" } },
	            "CreditsWindowBack", "CreditsWindowSwitchForward", "CreditsWindowSwitchBackward")

	-- One question for both outside pages; the handler knows which one.
	Page("OtherGamesWindow_text", "ABOUT_LEAVE")
	Button("OtherGamesWindow_yes", 24, 168, 104, 28, "MM_YES", "ExitOtherYes")
	Button("OtherGamesWindow_no", 144, 168, 104, 28, "MM_NO", "ExitOtherNo")
	AboutWindow("OtherGamesWindow", "ABOUT_LEAVE_TITLE",
	            { { name = "OtherGamesWindow_text" }, { name = "OtherGamesWindow_yes" },
	              { name = "OtherGamesWindow_no" } })

	game:CacheUI({ classname = "UIWindow", name = "AboutMenu", x = 184, y = 84, w = 272, h = 208,
	               material = "menu_window", bordersize = 8, visible = false,
	               children = { { name = "AboutMenuButtons" }, { name = "LegalWindow" }, { name = "HelpWindow" },
	                            { name = "CreditsWindow" }, { name = "OtherGamesWindow" } } })
end

function LevelInit()
	game:CacheFont({ classname = "UIFont", name = "uifont", filename = "uifont.tvfnt" })
	game:CacheTexture("menu_back.pvr")
	CacheMenuMaterials()
	game:CacheTexture("menu_logo.pvr")
	game:CacheMaterial({ classname = "MaterialDiffuse", name = "menu_back", diffusemap = "menu_back.pvr" })
	game:CacheTexture("wall.pvr")
	game:CacheMaterial({ classname = "MaterialDiffuse", name = "mainmenu", diffusemap = "wall.pvr" })
	game:CacheMaterial({ classname = "MaterialBlend", name = "menu_logo", diffusemap = "menu_logo.pvr" })
	game:CacheUI({ classname = "UIElement", name = "MenuBackdrop", x = 0, y = 0, w = 480, h = 320,
	               material = "menu_back", u0 = 0, v0 = 0, u1 = 0.9375, v1 = 0.625 })
	game:CacheUI({ classname = "UITextBox", name = "MenuTitle", x = 0, y = 20, w = 480, h = 60,
	               font = "uifont", fontscale = 2, alignment = "center", text = "MENU_TITLE" })
	-- Tapping the build's version counts towards the about menu's unlock.
	game:CacheUI({ classname = "UITextBox", name = "BuildVersion", x = 4, y = 300, w = 300, h = 16,
	               font = "uifont", fontscale = 0.6, text = "", event = "OnTapBuildVersion" })

	-- The root's own face, hidden while a sub-view is open.
	game:CacheUI({ classname = "UIElement", name = "MainMenu_Logo", x = 256, y = 120, w = 128, h = 64,
	               material = "menu_logo" })
	Text("TextMainMenu", 184, 200, 272, 24, "MM_WELCOME")

	local buttons = {
		{ "MainMenu_button_new_game_01", "MM_NEW_GAME", "OnClickMainMenu_NewGame" },
		{ "MainMenu_button_resume_game_01", "MM_RESUME", "OnClickMainMenu_Resume" },
		{ "MainMenu_button_free_play_01", "MM_FREE_PLAY", "OnClickMainMenu_LoadGame" },
		{ "MainMenu_button_maps_01", "MM_BONUS_MAPS", "OnClickMainMenu_Maps" },
		{ "MainMenu_button_challenge_01", "MM_CHALLENGES", "OnClickMainMenu_Challenge" },
		{ "MainMenu_button_about_01", "MM_ABOUT", "OnClickMainMenu_About" },
	}
	local children = { { name = "MenuBackdrop" }, { name = "MenuTitle" }, { name = "BuildVersion" },
	                   { name = "MainMenu_Logo" }, { name = "TextMainMenu" } }
	for i, b in ipairs(buttons) do
		Button(b[1], 24, 84 + (i - 1) * 34, 144, 28, b[2], b[3])
		children[#children + 1] = { name = b[1] }
	end

	DifficultyView()
	children[#children + 1] = { name = "MainMenu_difficulty_bg_01" }
	AboutView()
	children[#children + 1] = { name = "AboutMenu" }

	game:CacheUI({ classname = "UIElement", name = "MainMenuRoot", x = 0, y = 0, w = 480, h = 320,
	               children = children })
	-- Drawn in the dialogue layer; the player object takes its touches.
	CacheCommonWidgets({ "MainMenuRoot" })
end

function LevelMain()
	game:SetFadeBlack()
	game:StartFadeIn(1 / 20)
	game:StartBackgroundTrack("Music/Loop")
	-- The player object shows the menu and takes its touches.
	game:Spawn({ classname = "Player", name = "player1", ui = "MainMenuRoot" })
	game:CachePlayerPointer()
end
