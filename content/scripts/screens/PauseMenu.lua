-- The pause window of a level: the game's pause menu finds it and its
-- parts by name, hides it at every level load, draws it over the HUD and
-- takes its touches. It opens from the HUD's pause button, or when the
-- game's window loses focus during play. A level script takes it in with:
--   require("PauseMenu")  and, in LevelInit,  Pause_CacheWidgets()

require("MenuWidgets")

-- A check mark over the right end of a settings row.
local function Check(name)
	game:CacheUI({ classname = "UIElement", name = name, x = 196, y = 2, w = 20, h = 20, material = "pause_check" })
end

-- An on/off setting: a check box whose first child is its mark, which the
-- box flips on each release before it sends the event.
local function SettingRow(name, y, text, event, check)
	Check(check)
	Label(name, 220, 24, text)
	game:CacheUI({ classname = "UICheckBox", name = name, x = 16, y = y, w = 220, h = 24, material = "menu_button",
	               r = 0.8, g = 0.9, b = 1, rp = 1, gp = 0.8, bp = 0.5, event = event,
	               children = { { name = check }, { name = name .. "_text" } } })
end

function Pause_CacheWidgets()
	CacheMenuMaterials()
	game:CacheTexture("pause_check.pvr")
	game:CacheTexture("pui_buttons_config_01.pvr")
	game:CacheTexture("pui_buttons_config_02.pvr")
	game:CacheMaterial({ classname = "MaterialBlend", name = "pause_check", diffusemap = "pause_check.pvr" })
	game:CacheMaterial({ classname = "MaterialBlend", name = "pui_buttons_config_01",
	                     diffusemap = "pui_buttons_config_01.pvr" })
	game:CacheMaterial({ classname = "MaterialBlend", name = "pui_buttons_config_02",
	                     diffusemap = "pui_buttons_config_02.pvr" })

	Text("PauseMenu_title", 0, 8, 320, 24, "PAUSE_TITLE", 0.8)
	Button("PauseMenu_pframe_bar_01", 16, 36, 220, 24, "PAUSE_RESUME", "OnClickPause_Resume", { 0.6, 1, 0.6 })
	Button("PauseMenu_pframe_bar_02", 16, 62, 220, 24, "PAUSE_CALIBRATE", "OnClickPause_Calibrate")
	SettingRow("PauseMenu_pframe_bar_03", 88, "PAUSE_INVERT_LOOK", "OnClickPause_InvertLookCheckBox",
	           "InvertLook_x_01")
	SettingRow("PauseMenu_pframe_bar_04", 114, "PAUSE_CONTROL_SWAP", "OnClickPause_ToggleControlSwap",
	           "ControlSwap_x_01")
	SettingRow("PauseMenu_pframe_bar_05", 140, "PAUSE_HELP_TEXT", "OnClickPause_HelpTextCheckBox", "HelpText_x_01")
	SettingRow("PauseMenu_pframe_bar_06", 166, "PAUSE_BRIGHTNESS", "OnClickPause_BrightnessToggle",
	           "Brightness_x_01")
	-- The cursor-speed label is the text box the menu rewrites.
	game:CacheUI({ classname = "UITextBox", name = "TextCursorSpeed", x = 0, y = 3, w = 220, h = 24,
	               font = "uifont", fontscale = 0.7, alignment = "center", text = "Cursor Speed" })
	game:CacheUI({ classname = "UIElement", name = "PauseMenu_pframe_bar_07", x = 16, y = 192, w = 220, h = 24,
	               material = "menu_button", r = 0.8, g = 0.9, b = 1, rp = 1, gp = 0.8, bp = 0.5,
	               event = "OnClickPause_SPEED", children = { { name = "TextCursorSpeed" } } })
	Button("PauseMenu_pframe_bar_08", 16, 218, 220, 24, "PAUSE_SAVE_QUIT", "OnClickPause_SaveAndQuit",
	       { 1, 0.6, 0.5 })
	Button("PauseMenu_pframe_bar_09", 16, 244, 220, 24, "PAUSE_RECHALLENGE", "OnClickPause_ReChallenge",
	       { 1, 0.85, 0.5 })
	-- The button layout in play, beside the control-swap row.
	game:CacheUI({ classname = "UIElement", name = "pui_buttons_config_01", x = 244, y = 104, w = 64, h = 40,
	               material = "pui_buttons_config_01" })
	game:CacheUI({ classname = "UIElement", name = "pui_buttons_config_02", x = 244, y = 104, w = 64, h = 40,
	               material = "pui_buttons_config_02", visible = false })

	local children = { { name = "PauseMenu_title" }, { name = "pui_buttons_config_01" },
	                   { name = "pui_buttons_config_02" } }
	for i = 1, 9 do children[#children + 1] = { name = string.format("PauseMenu_pframe_bar_%02d", i) } end
	game:CacheUI({ classname = "UIWindow", name = "PauseMenu", x = 80, y = 22, w = 320, h = 276,
	               material = "menu_window", bordersize = 8, visible = false, children = children })
end
