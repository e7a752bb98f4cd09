-- The in-game HUD of a level (the widget tree "PlayerMain" that the player
-- drives), the weapons' change buttons, the calibration tutorial and the
-- pickups. The screen is 480 x 320 points:
--   top left       health: a panel with a cross and the number
--   top middle     the boss meter, hidden until a boss registers
--   top right      pause
--   left           change weapon (each weapon shows its own button)
--   middle         the prompts and the message line (Prompts), the
--                  checkpoint notice below them
--   bottom left    reload
--   bottom middle  ammunition: magazine / carried, or the infinity sign
--   bottom right   fire, held down to keep firing; dodge above it
-- With the pause menu's Swap Buttons on, fire, dodge, reload and change
-- weapon trade sides (mirrored left to right).
-- A level script requires this file after Player, calls Hud_Cache()
-- from LevelInit and places its pickups from LevelMain with Hud_Pickup(...).

HudMaterials = {
	{ classname = "MaterialBlend", name = "hud", diffusemap = "hud.pvr",
	  srcblend = "SRC_ALPHA", dstblend = "ONE_MINUS_SRC_ALPHA" },
	-- The atlas without its clear ground: the solid block as a plate that
	-- hides what lies behind it.
	{ classname = "MaterialDiffuse", name = "hud_solid", diffusemap = "hud.pvr" },
	{ classname = "MaterialDiffuse", name = "pickups", diffusemap = "pickups.pvr" },
}

HudModels = {
	{ classname = "ModelMdl", name = "pickup_health", filename = "pickup_health.mdl", material = "pickups",
	  anims = { idle = "pickup_health_idle.anm" } },
	{ classname = "ModelMdl", name = "pickup_ammo", filename = "pickup_ammo.mdl", material = "pickups",
	  anims = { idle = "pickup_ammo_idle.anm" } },
}

-- Where each picture lies in the atlas (fractions, v from the top).
local Atlas = {
	panel = { 0, 0, 0.5, 0.25 },
	fire = { 0.5, 0, 1, 0.5 },
	reload = { 0, 0.25, 0.25, 0.5 },
	pause = { 0.25, 0.25, 0.5, 0.5 },
	health = { 0, 0.5, 0.25, 0.75 },
	ammo = { 0.25, 0.5, 0.5, 0.75 },
	change = { 0.5, 0.5, 0.75, 0.75 },
	infinity = { 0.75, 0.5, 1, 0.625 },
	block = { 0.02, 0.77, 0.105, 0.855 },
}

-- A widget showing one picture of the atlas; extra keys go in as they are.
local function Picture(name, picture, x, y, w, h, extra)
	local uv = Atlas[picture]
	local t = { classname = "UIElement", name = name, material = "hud", x = x, y = y, w = w, h = h,
	            u0 = uv[1], v0 = uv[2], u1 = uv[3], v1 = uv[4] }
	for k, v in pairs(extra or {}) do t[k] = v end
	return game:CacheUI(t)
end

-- The buttons that change sides, each with its place on the standard side.
-- Widgets outlive a level load, so every level puts them back from here.
local SwapButtons = {}

local function Swappable(widget, x, y, w)
	SwapButtons[#SwapButtons + 1] = { widget = widget, x = x, y = y, w = w }
end

-- Called at every level's HUD set-up and by the pause menu when Swap
-- Buttons is toggled.
function ApplyControlSwap()
	local swapped = game:ControlSwapEnabled()
	for _, b in ipairs(SwapButtons) do
		local x = swapped and (480 - b.x - b.w) or b.x
		b.widget:Message("SetPosition", { x = x, y = b.y })
	end
end

local function Text(name, x, y, w, h, scale, alignment, text)
	game:CacheUI({ classname = "UITextBox", name = name, x = x, y = y, w = w, h = h, font = "uifont",
	               fontscale = scale, alignment = alignment, text = text or "" })
end

-- A line of its own at the top right, under the player's messages (Prompts).
local function Message(name, y)
	game:CacheUI({ classname = "UICenterPrint", name = name, x = 272, y = y, w = 200, h = 16, font = "uifont",
	               fontscale = 0.7, alignment = "right", fade = 2.5, text = "", visible = false })
end

local function Children(names)
	local list = {}
	for i, name in ipairs(names) do list[i] = { name = name } end
	return list
end

-- The change-weapon button of one weapon: the weapon shows it while it is
-- in hand and dims it while no other weapon can fire.
local function ChangeButton(name)
	Swappable(Picture(name, "change", 24, 176, 48, 48, { event = "OnClickPlayerMain_ChangeWeapon", visible = false }),
	          24, 176, 48)
end

-- The calibration tutorial: hidden until a level's script shows it, and
-- answered by the HUD handler. The game shows it only while help texts are on.
-- It stands at the top, clear of the crosshair's middle, which shows over
-- the held game where the player aims; a line says when Calibrate took the aim.
local function CalibrationTutorial()
	-- Left-aligned, so that the text wraps inside the panel.
	Text("TutorialCalibration_text", 16, 10, 248, 60, 0.6, "left", "TUTORIAL_CALIBRATION")
	Text("calibration_wont_work", 16, 72, 248, 20, 0.6, "center", "TUTORIAL_CALIBRATION_WONT_WORK")
	Text("calibration_done", 16, 72, 248, 20, 0.6, "center", "TUTORIAL_CALIBRATED")
	Text("MainMenu_button_calibrate_01_text", 0, 6, 104, 22, 0.7, "center", "TUTORIAL_CALIBRATE")
	Text("TutorialCalibration_continue_text", 0, 6, 104, 22, 0.7, "center", "TUTORIAL_CONTINUE")
	game:CacheUI({ classname = "UIElement", name = "MainMenu_button_calibrate_01", material = "hud",
	               x = 24, y = 96, w = 104, h = 32, u0 = 0, v0 = 0, u1 = 0.5, v1 = 0.25,
	               event = "OnClickPlayerTutorial_Calibrate",
	               children = Children({ "MainMenu_button_calibrate_01_text" }) })
	game:CacheUI({ classname = "UIElement", name = "TutorialCalibration_continue", material = "hud",
	               x = 152, y = 96, w = 104, h = 32, u0 = 0, v0 = 0, u1 = 0.5, v1 = 0.25,
	               event = "OnClickPlayerTutorial_Continue",
	               children = Children({ "TutorialCalibration_continue_text" }) })
	-- An opaque plate under the panel's frame: nothing of the world shows
	-- through behind the text and the buttons.
	Picture("TutorialCalibration_frame", "panel", 0, 0, 280, 136, { r = 0, g = 0.55, b = 0.55 })
	local block = Atlas.block
	HudTutorial = game:CacheUI({ classname = "UIElement", name = "TutorialCalibration", material = "hud_solid",
	               x = 100, y = 6, w = 280, h = 136, u0 = block[1] + 0.02, v0 = block[2] + 0.02,
	               u1 = block[3] - 0.02, v1 = block[4] - 0.02, r = 0.02, g = 0.13, b = 0.14, visible = false,
	               children = Children({ "TutorialCalibration_frame", "TutorialCalibration_text",
	                                     "calibration_wont_work", "calibration_done", "MainMenu_button_calibrate_01",
	                                     "TutorialCalibration_continue" }) })
	game:CacheUI({ classname = "UIElement", name = "ToolTipRoot", x = 0, y = 0, w = 480, h = 320,
	               children = Children({ "TutorialCalibration" }) })
end

-- Shows the calibration tutorial over a held game when help texts are on;
-- its Continue lets the game go on and calls the global function `after`.
-- With help texts off, `after` is called at once.
function Hud_CalibrationTutorial(after)
	if not game:ToolTipsEnabled() or not HudTutorial then
		_G[after]()
		return
	end
	Hud_TutorialAfter = after
	HudTutorial:Message("Show")
	game:Pause(1)
	game:Spawn({ classname = "ScriptRelay", name = "r_calibration_tutorial", func = "Hud_TutorialContinued",
	             count = 1, object1 = "game", event1 = "FinishedCalibrationTutorial" })
end

function Hud_TutorialContinued()
	game:Pause(0)
	_G[Hud_TutorialAfter]()
end

function Hud_Cache()
	game:CacheTexture("hud.pvr")
	game:CacheFont({ classname = "UIFont", name = "uifont", filename = "uifont.tvfnt" })
	for _, m in ipairs(HudMaterials) do game:CacheMaterial(m) end
	for _, m in ipairs(HudModels) do game:CacheModel(m) end

	Picture("pui_health_icon", "health", 6, 5, 22, 22)
	Text("pui_health_text", 32, 6, 62, 24, 0.9, "left")
	Picture("pui_health", "panel", 8, 8, 100, 32, { children = Children({ "pui_health_icon", "pui_health_text" }) })

	Picture("boss_meter_fill_01", "block", 6, 5, 188, 8, { classname = "UIFillBar", r = 0.9, g = 0.1, b = 0.1 })
	Picture("boss_meter_01", "panel", 140, 10, 200, 18, { r = 1, g = 0.3, b = 0.3, visible = false,
	        children = Children({ "boss_meter_fill_01" }) })

	Picture("pui_ammo_icon", "ammo", 6, 5, 22, 22)
	Text("pui_ammo_text", 32, 6, 90, 24, 0.8, "left")
	Picture("pui_ammo_inf", "infinity", 76, 9, 28, 14)
	Picture("pui_ammo", "panel", 176, 280, 128, 32,
	        { children = Children({ "pui_ammo_icon", "pui_ammo_text", "pui_ammo_inf" }) })

	SwapButtons = {}
	Swappable(Picture("pui_button_reload_01", "reload", 20, 244, 56, 56, { event = "OnClickPlayerMain_Reload" }),
	          20, 244, 56)
	Picture("pui_button_pause", "pause", 436, 4, 40, 40, { event = "OnClickPlayerMain_Pause" })
	-- Pressed: fire starts; lifted or slid off: it stops.
	Swappable(Picture("pui_button_fire_01", "fire", 388, 228, 88, 88,
	                  { r = 1, g = 0.5, b = 0.4, pressevent = "OnClickPlayerMain_FireStart",
	                    event = "OnClickPlayerMain_FireEnd" }), 388, 228, 88)

	-- The lowest of the texts below the middle (see Prompts), above
	-- the ammunition panel.
	Message("CheckpointMessage", 66)

	-- Dimmed until something offers a dodge (a fireball on its way). A dodge is
	-- a reflex: it goes as the button (or its key) goes down, not as it is let
	-- go; the lift is only the button's own click.
	game:CacheTexture("evade.pvr")
	game:CacheMaterial({ classname = "MaterialBlend", name = "evade", diffusemap = "evade.pvr",
	                     srcblend = "SRC_ALPHA", dstblend = "ONE_MINUS_SRC_ALPHA" })
	Swappable(game:CacheUI({ classname = "UIElement", name = "pui_button_evade_01", material = "evade",
	                         x = 404, y = 144, w = 64, h = 64, pressevent = "Evade",
	                         event = "EvadeLifted" }), 404, 144, 64)

	game:CacheUI({ classname = "UIElement", name = "PlayerMain", x = 0, y = 0, w = 480, h = 320,
	               children = Children({ "pui_health", "boss_meter_01", "pui_ammo", "pui_button_reload_01",
	                                     "pui_button_pause", "pui_button_fire_01",
	                                     "CheckpointMessage", "pui_button_evade_01" }) })

	for _, weapon in ipairs(HudWeaponButtons) do ChangeButton(weapon.button) end
	CalibrationTutorial()
	ApplyControlSwap()
end

-- Every weapon a level may hand the player brings its change button, so
-- that whichever is in hand leads on to the others.
HudWeaponButtons = {
	{ weapon = "minigun", button = "pui_weapon_minigun" },
	{ weapon = "shotgun", button = "pui_weapon_shotgun" },
	{ weapon = "nova", button = "pui_weapon_nova" },
}

-- The button of a weapon table by its name; nil for a weapon the HUD does
-- not know.
function Hud_WeaponButton(weapon)
	for _, entry in ipairs(HudWeaponButtons) do
		if weapon and entry.weapon == weapon.name then return entry.button end
	end
	return nil
end

if PlayerWeapons then
	for _, weapon in pairs(PlayerWeapons) do weapon.interface = Hud_WeaponButton(weapon) end
end

-- A pickup standing at (x, y, z): kind "health" or an ammunition name, an
-- amount (nil: the usual amount of its kind) and whether it is a secret.
function Hud_Pickup(name, kind, amount, x, y, z, secret)
	local model = kind == "health" and "pickup_health" or "pickup_ammo"
	return game:Spawn({ classname = "PickupItem", name = name, modelname = model, type = kind, amount = amount,
	                    IsSecret = secret or false, tx = x, ty = y, tz = z })
end
