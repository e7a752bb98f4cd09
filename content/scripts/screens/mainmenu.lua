-- The front end: a title over a backdrop, the build's version, the main
-- menu's six buttons down the left and, on the right, the emblem with its
-- line of text or the one sub-view that is open. The difficulty, about,
-- free play and bonus maps views exist so far; the buttons of the views
-- still to come close whatever view is open.

require("MenuWidgets")
require("Levels")

-- The difficulty view: its title, four difficulties and Back in one group,
-- which the question over an existing checkpoint replaces whole. Trooper,
-- veteran and elite sit on bars that dim while their difficulty is locked.
local function DifficultyView()
	Text("MainMenu_difficulty_title", 0, 10, 272, 24, "MM_DIFFICULTY", 0.8)
	Button("DCadet_button_01", 24, 36, 224, 26, "MM_CADET", "DifficultyCadet", { 0.6, 1, 0.6 })
	Button("DTrooper_bar_01", 24, 68, 224, 26, "MM_TROOPER", "DifficultyTrooper", { 1, 1, 0.6 })
	Button("DVeteran_bar_01", 24, 100, 224, 26, "MM_VETERAN", "DifficultyVeteran", { 1, 0.75, 0.45 })
	Button("DElite_bar_01", 24, 132, 224, 26, "MM_ELITE", "DifficultyElite", { 1, 0.45, 0.4 })
	Button("Dback_button_01", 72, 174, 128, 24, "MM_BACK", "Dback")
	game:CacheUI({ classname = "UIElement", name = "MainMenu_difficulty_selection_buttons",
	               x = 0, y = 0, w = 272, h = 208,
	               children = { { name = "MainMenu_difficulty_title" }, { name = "DCadet_button_01" },
	                            { name = "DTrooper_bar_01" }, { name = "DVeteran_bar_01" },
	                            { name = "DElite_bar_01" }, { name = "Dback_button_01" } } })

	Text("ConfirmNewGame_text", 0, 60, 272, 24, "MM_CONFIRM_NEW_GAME")
	Text("ConfirmNewGame_text2", 0, 84, 272, 24, "MM_CONFIRM_NEW_GAME_2")
	Button("ConfirmNewGame_yes", 24, 132, 104, 28, "MM_YES", "OnClickMainMenu_ConfirmNewGameYes")
	Button("ConfirmNewGame_no", 144, 132, 104, 28, "MM_NO", "OnClickMainMenu_ConfirmNewGameNo")
	game:CacheUI({ classname = "UIElement", name = "ConfirmNewGame", x = 0, y = 0, w = 272, h = 208,
	               visible = false,
	               children = { { name = "ConfirmNewGame_text" }, { name = "ConfirmNewGame_text2" },
	                            { name = "ConfirmNewGame_yes" }, { name = "ConfirmNewGame_no" } } })

	game:CacheUI({ classname = "UIWindow", name = "MainMenu_difficulty_bg_01", x = 184, y = 84, w = 272, h = 208,
	               material = "menu_window", bordersize = 8, visible = false,
	               children = { { name = "MainMenu_difficulty_selection_buttons" },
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
	-- Five rows of 24 a step of 28 apart end above Back.
	for i, b in ipairs(panel) do
		Button(b[1], 48, 34 + (i - 1) * 28, 176, 24, b[2], b[3])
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

-- A label and its value on one line of a record.
local function RecordLine(label, name, x, y, w, h)
	h = h or 14
	game:CacheUI({ classname = "UITextBox", name = name .. "_label", x = x, y = y, w = 64, h = h,
	               font = "uifont", fontscale = 0.5, alignment = "left", text = label })
	game:CacheUI({ classname = "UITextBox", name = name, x = x + 64, y = y, w = w - 64, h = h,
	               font = "uifont", fontscale = 0.5, alignment = "left", text = "" })
	return { { name = name .. "_label" }, { name = name } }
end

local function Append(list, more)
	for _, item in ipairs(more) do list[#list + 1] = item end
end

-- The pictures of the levels, one material each; the lock is drawn over a
-- locked level's picture.
local function CacheThumbnails()
	for _, level in ipairs(Levels) do
		local file = level.picture .. ".pvr"
		game:CacheTexture(file)
		game:CacheMaterial({ classname = "MaterialDiffuse", name = "mmui_" .. level.picture, diffusemap = file })
	end
	game:CacheTexture("thumbnail_lock.pvr")
	game:CacheMaterial({ classname = "MaterialBlend", name = "mmui_thumbnail_lock", diffusemap = "thumbnail_lock.pvr" })
end

-- The material of the first level's picture in the campaign (bonus
-- false) or among the bonus maps: a view's picture until it is filled in.
local function FirstPicture(bonus)
	for _, level in ipairs(Levels) do
		if (level.bonus == true) == bonus then return "mmui_" .. level.picture end
	end
	return "mmui_thumbnail_lock"
end

-- The free play view: one level at a time, its picture (under the lock
-- while it is locked), title and best result; the arrows step round the
-- campaign's levels and Play opens the difficulty view for the level shown.
local function LevelSelectView()
	local children = {}
	Text("LoadGameMenu_title", 0, 8, 272, 24, "MM_FREE_PLAY", 0.8)
	children[#children + 1] = { name = "LoadGameMenu_title" }
	for i, level in ipairs(Levels) do
		if not level.bonus then
			game:CacheUI({ classname = "UIElement", name = level.picture, x = 16, y = 36, w = 120, h = 60,
			               material = "mmui_" .. level.picture, visible = i == 1 })
			children[#children + 1] = { name = level.picture }
		end
	end
	game:CacheUI({ classname = "UIElement", name = "thumbnail_lvl_lock", x = 44, y = 52, w = 64, h = 32,
	               material = "mmui_thumbnail_lock", visible = false })
	children[#children + 1] = { name = "thumbnail_lvl_lock" }
	game:CacheUI({ classname = "UITextBox", name = "TextLevelTitle", x = 140, y = 36, w = 124, h = 18,
	               font = "uifont", fontscale = 0.7, alignment = "center", text = "level1" })
	game:CacheUI({ classname = "UITextBox", name = "TextRankStatsR", x = 140, y = 58, w = 124, h = 36,
	               font = "uifont", fontscale = 1.4, alignment = "center", text = "" })
	children[#children + 1] = { name = "TextLevelTitle" }
	children[#children + 1] = { name = "TextRankStatsR" }
	Append(children, RecordLine("LS_SCORE", "TextScoreNR", 24, 102, 232))
	Append(children, RecordLine("LS_DIFFICULTY", "TextDifficultyNR", 24, 116, 232))
	Append(children, RecordLine("LS_TIME", "TextParCR", 24, 130, 232))
	Append(children, RecordLine("LS_SECRETS", "TextSecretsCR", 24, 144, 232))
	Button("LoadGameMenu_prev", 12, 172, 44, 26, "ABOUT_PREV", "OnClickLoadMenu_PrevLevel")
	Button("LoadGameMenu_play", 62, 172, 72, 26, "LS_PLAY", "OnClickLoadMenu_LoadGame", { 0.6, 1, 0.6 })
	Button("LoadGameMenu_back", 140, 172, 72, 26, "MM_BACK", "FBack")
	Button("LoadGameMenu_next", 218, 172, 44, 26, "ABOUT_NEXT", "OnClickLoadMenu_NextLevel")
	for _, b in ipairs({ "LoadGameMenu_prev", "LoadGameMenu_play", "LoadGameMenu_back", "LoadGameMenu_next" }) do
		children[#children + 1] = { name = b }
	end
	game:CacheUI({ classname = "UIWindow", name = "LoadGameMenu", x = 184, y = 84, w = 272, h = 208,
	               material = "menu_window", bordersize = 8, visible = false, children = children })
end

-- One row of the bonus maps view: the map's picture, which chooses it, and
-- beside it its title and best result, each value after its label.
local function BonusMapRow(row, y, event)
	local suffix = string.format("_%02d", row)
	local children = {}
	game:CacheUI({ classname = "UIElement", name = "thumb_Bonuslvl" .. suffix, x = 4, y = 2, w = 96, h = 48,
	               material = FirstPicture(true), rp = 1, gp = 0.8, bp = 0.5, event = event })
	game:CacheUI({ classname = "UITextBox", name = "TextBLevelTitle" .. suffix, x = 108, y = 0, w = 148, h = 14,
	               font = "uifont", fontscale = 0.6, alignment = "left", text = "" })
	children[#children + 1] = { name = "thumb_Bonuslvl" .. suffix }
	children[#children + 1] = { name = "TextBLevelTitle" .. suffix }
	Append(children, RecordLine("LS_SCORE", "TextScoreBMS" .. suffix, 108, 14, 148, 11))
	Append(children, RecordLine("LS_RANK", "TextRankStatsBM" .. suffix, 108, 25, 148, 11))
	Append(children, RecordLine("LS_DIFFICULTY", "TextDifficultyBMD" .. suffix, 108, 36, 148, 11))
	Append(children, RecordLine("LS_TIME", "TextParBMC" .. suffix, 108, 47, 148, 11))
	Append(children, RecordLine("LS_SECRETS", "TextSecretsBMS" .. suffix, 108, 58, 148, 11))
	game:CacheUI({ classname = "UIElement", name = "MapsMenuRow" .. row, x = 8, y = y, w = 256, h = 70,
	               children = children })
end

-- The bonus maps view: two maps a page; a row's picture chooses its map.
-- The second row's window, and its picture with it, hides when the page
-- has one map.
local function BonusMapsView()
	Text("MapsGameMenu_title", 0, 8, 272, 22, "MM_BONUS_MAPS", 0.8)
	BonusMapRow(1, 30, "OnClickMaps_SelectMap1")
	BonusMapRow(2, 102, "OnClickMaps_SelectMap2")
	Button("maps_up_arrow", 12, 176, 64, 26, "MAPS_UP", "OnClickMaps_PageUp")
	Button("MapsGameMenu_back", 100, 176, 72, 26, "MM_BACK", "MBack")
	Button("maps_down_arrow", 196, 176, 64, 26, "MAPS_DOWN", "OnClickMaps_PageDown")
	game:CacheUI({ classname = "UIWindow", name = "MapsGameMenu", x = 184, y = 84, w = 272, h = 208,
	               material = "menu_window", bordersize = 8, visible = false,
	               children = { { name = "MapsGameMenu_title" }, { name = "MapsMenuRow1" }, { name = "MapsMenuRow2" },
	                            { name = "maps_up_arrow" }, { name = "MapsGameMenu_back" },
	                            { name = "maps_down_arrow" } } })
end

-- The challenge list: four rows to a page (picture, lock, title, result
-- line, a green mark once passed), arrows for the pages and Back; a row
-- opens the details window, whose Play starts the challenge.
local function ChallengeMark(name, x, y, passed)
	local tint = passed and { 0.3, 1, 0.3 } or { 0.45, 0.45, 0.45 }
	game:CacheUI({ classname = "UIElement", name = name, x = x, y = y, w = 12, h = 12, material = "menu_button",
	               r = tint[1], g = tint[2], b = tint[3], visible = false })
end

local function ChallengesView()
	local rows = {}
	for r = 1, 4 do
		local d = tostring(r)
		game:CacheUI({ classname = "UIElement", name = "ch_thumbnail_0" .. d, x = 4, y = 2, w = 40, h = 28,
		               material = FirstPicture(false) })
		game:CacheUI({ classname = "UIElement", name = "ch_thumbnail_lock_0" .. d, x = 4, y = 2, w = 40, h = 28,
		               material = "mmui_thumbnail_lock", visible = false })
		game:CacheUI({ classname = "UITextBox", name = "TextCH_Name_0" .. d, x = 50, y = 1, w = 170, h = 16,
		               font = "uifont", fontscale = 0.6, alignment = "left", text = "" })
		game:CacheUI({ classname = "UITextBox", name = "TextCH_Score_0" .. d, x = 50, y = 16, w = 170, h = 16,
		               font = "uifont", fontscale = 0.5, alignment = "left", text = "" })
		ChallengeMark("ch_icon_pass_0" .. d, 228, 10, true)
		ChallengeMark("ch_icon_open_0" .. d, 228, 10, false)
		game:CacheUI({ classname = "UIElement", name = "bar_CH_0" .. d, x = 12, y = 32 + (r - 1) * 34, w = 248, h = 32,
		               material = "menu_button", r = 0.75, g = 0.8, b = 0.9, rp = 1, gp = 0.8, bp = 0.5,
		               event = "OnChallengeDetails" .. tostring(r - 1), visible = false,
		               children = { { name = "ch_thumbnail_0" .. d }, { name = "ch_thumbnail_lock_0" .. d },
		                            { name = "TextCH_Name_0" .. d }, { name = "TextCH_Score_0" .. d },
		                            { name = "ch_icon_pass_0" .. d }, { name = "ch_icon_open_0" .. d } } })
		rows[#rows + 1] = { name = "bar_CH_0" .. d }
	end
	Text("ChallengesMenu_title", 0, 8, 272, 24, "MM_CHALLENGES", 0.8)
	Button("challenge_up_arrow", 12, 172, 48, 24, "CH_PAGE_UP", "OnChallengePageUp")
	Button("challenge_down_arrow", 212, 172, 48, 24, "CH_PAGE_DOWN", "OnChallengePageDown")
	Button("ChallengesMenu_back", 84, 172, 104, 24, "MM_BACK", "OnChallengeListBack")
	rows[#rows + 1] = { name = "ChallengesMenu_title" }
	rows[#rows + 1] = { name = "challenge_up_arrow" }
	rows[#rows + 1] = { name = "challenge_down_arrow" }
	rows[#rows + 1] = { name = "ChallengesMenu_back" }
	game:CacheUI({ classname = "UIWindow", name = "ChallengesMenu", x = 184, y = 84, w = 272, h = 208,
	               material = "menu_window", bordersize = 8, visible = false, children = rows })

	Text("TextChallengeTitle_01", 0, 8, 272, 24, "", 0.8)
	game:CacheUI({ classname = "UIElement", name = "thumb_Challengelvl_01", x = 16, y = 40, w = 96, h = 64,
	               material = FirstPicture(false) })
	ChallengeMark("chD_icon_pass_01", 100, 92, true)
	ChallengeMark("chD_icon_open_01", 100, 92, false)
	game:CacheUI({ classname = "UITextBox", name = "TextChDetails_01", x = 120, y = 40, w = 140, h = 120,
	               font = "uifont", fontscale = 0.55, alignment = "left", text = "" })
	Button("CDplay", 152, 172, 104, 24, "CH_PLAY", "OnChallengeDetailsPlay", { 0.6, 1, 0.6 })
	Button("CDback", 16, 172, 104, 24, "MM_BACK", "OnChallengeDetailsBack")
	game:CacheUI({ classname = "UIWindow", name = "ChallengeDetailsMenu", x = 184, y = 84, w = 272, h = 208,
	               material = "menu_window", bordersize = 8, visible = false,
	               children = { { name = "TextChallengeTitle_01" }, { name = "thumb_Challengelvl_01" },
	                            { name = "chD_icon_pass_01" }, { name = "chD_icon_open_01" },
	                            { name = "TextChDetails_01" }, { name = "CDplay" }, { name = "CDback" } } })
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
	CacheThumbnails()
	LevelSelectView()
	children[#children + 1] = { name = "LoadGameMenu" }
	BonusMapsView()
	children[#children + 1] = { name = "MapsGameMenu" }
	ChallengesView()
	children[#children + 1] = { name = "ChallengesMenu" }
	children[#children + 1] = { name = "ChallengeDetailsMenu" }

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
