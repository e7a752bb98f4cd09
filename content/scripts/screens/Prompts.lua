-- The player's prompts: the warning symbol and its text that say which
-- answer to an attack is open (take cover, leave cover, dodge, shake free),
-- the shake notice shown while a monster holds the player, and the line that
-- the cheats print. The player finds them by name and drives them; they sit
-- together in the widget "PlayerPrompts".
--
-- Requiring this file is enough: the prompts are cached with the widgets
-- every level shares (CacheCommonWidgets) and drawn in the dialogue layer.
--
-- Where the HUD's texts go, none on a button or on another text, whichever
-- side the buttons are on (the buttons fill the screen's sides below y 140):
--   y  44..92   the warning symbol, top middle
--   y  48..64   the player's messages (pickups, out of ammunition), top
--               right, x 272..472, under the pause button: the held gun
--               never reaches the top half, and a challenge's targets
--               fill the top left
--   y  66..82   the checkpoint notice (Hud), under them
--   y  94..116  the warning's text under it
--   y 120..138  the centre print: captions and "Challenge Failed" (LevelMain)
--   y 140..210  kept clear: the crosshair and what it is on
--   y 212..230  the shake notice
-- The texts below the middle keep to x 96..384, between the buttons.

PromptMaterials = {
	{ classname = "MaterialBlend", name = "warning", diffusemap = "warning.pvr" },
}

PromptWidgets = {
	-- Hidden until a prompt fades it in.
	{ classname = "UIElement", name = "warning_01", material = "warning",
	  x = 216, y = 44, w = 48, h = 48, visible = false },
	{ classname = "UITextBox", name = "Text_dodge_cover_warning_01", x = 96, y = 94, w = 288, h = 24,
	  font = "uifont", alignment = "center", text = "" },
	{ classname = "UITextBox", name = "pui_button_shake", x = 96, y = 212, w = 288, h = 20,
	  font = "uifont", fontscale = 0.8, alignment = "center", text = "PROMPT_SHAKE_NOW", visible = false },
	{ classname = "UICenterPrint", name = "PlayerMessages", x = 272, y = 48, w = 200, h = 16,
	  font = "uifont", fontscale = 0.7, alignment = "right", fade = 2.5, text = "", visible = false },
	{ classname = "UIElement", name = "PlayerPrompts", x = 0, y = 0, w = 480, h = 320,
	  children = { { name = "warning_01" }, { name = "Text_dodge_cover_warning_01" },
	               { name = "pui_button_shake" }, { name = "PlayerMessages" } } },
}

local cacheCommonWidgets = CacheCommonWidgets

function CacheCommonWidgets(dialogue)
	game:CacheFont({ classname = "UIFont", name = "uifont", filename = "uifont.tvfnt" })
	game:CacheTexture("warning.pvr")
	for _, m in ipairs(PromptMaterials) do game:CacheMaterial(m) end
	for _, w in ipairs(PromptWidgets) do game:CacheUI(w) end
	local layer = {}
	for _, name in ipairs(dialogue or {}) do layer[#layer + 1] = name end
	layer[#layer + 1] = "PlayerPrompts"
	cacheCommonWidgets(layer)
end
