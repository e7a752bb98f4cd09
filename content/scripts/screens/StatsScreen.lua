-- The statistics screen that ends a level: the level's name, a row each
-- for accuracy, head shots, items, secrets, time under par and health left
-- (what was achieved, then the points it earned), the total, the rank and
-- the button to the next level. The game fills and reveals the named texts;
-- the level script caches the screen in LevelInit:
--   StatsScreen_Cache()
-- and at its end hands it the level's par time in seconds:
--   StatsScreen_Show(90)

StatsScreenMaterials = {
	{ classname = "MaterialDiffuse", name = "stats_back", diffusemap = "menu_back.pvr" },
	{ classname = "MaterialDiffuse", name = "stats_button", diffusemap = "menu_button.pvr" },
	{ classname = "MaterialBlend", name = "stats_window", diffusemap = "menu_window.pvr" },
}

local function StatsText(name, x, y, w, h, text, scale, alignment)
	game:CacheUI({ classname = "UITextBox", name = name, x = x, y = y, w = w, h = h, font = "uifont",
	               fontscale = scale or 0.7, alignment = alignment or "center", text = text or "" })
	return { name = name }
end

function StatsScreen_Cache()
	game:CacheFont({ classname = "UIFont", name = "uifont", filename = "uifont.tvfnt" })
	for _, file in ipairs({ "menu_back.pvr", "menu_button.pvr", "menu_window.pvr" }) do game:CacheTexture(file) end
	for _, m in ipairs(StatsScreenMaterials) do game:CacheMaterial(m) end

	-- label key, measure (C) and points (N) of each row, top to bottom
	local rows = {
		{ "ST_ACCURACY", "TextAccuracyC", "TextAccuracyN" },
		{ "ST_HEADSHOTS", "TextHeadshotsC", "TextHeadshotsN" },
		{ "ST_ITEMS", "TextItemsC", "TextItemsN" },
		{ "ST_SECRETS", "TextSecretsC", "TextSecretsN" },
		{ "ST_PAR", "TextParC", "TextParN" },
		{ "ST_HEALTH", "TextHealthBonusC", "TextHealthBonusN" },
	}
	local panel = {}
	for i, row in ipairs(rows) do
		local y = 12 + (i - 1) * 22
		panel[#panel + 1] = StatsText("StatsScreen_label" .. i, 16, y, 130, 18, row[1], 0.7, "left")
		panel[#panel + 1] = StatsText(row[2], 150, y, 110, 18)
		panel[#panel + 1] = StatsText(row[3], 260, y, 100, 18, "0", 0.7, "right")
	end
	panel[#panel + 1] = StatsText("StatsScreen_total", 16, 162, 130, 18, "ST_TOTAL", 0.7, "left")
	panel[#panel + 1] = StatsText("TextTotalScoreN", 230, 162, 130, 18, "0", 0.7, "right")
	panel[#panel + 1] = StatsText("StatsScreen_rank", 364, 12, 60, 18, "ST_RANK")
	panel[#panel + 1] = StatsText("TextRankStats", 364, 40, 60, 60, "", 2.2)
	game:CacheUI({ classname = "UIWindow", name = "StatsScreen_panel", x = 24, y = 62, w = 432, h = 196,
	               material = "stats_window", bordersize = 8, children = panel })

	StatsText("StatsScreen_title", 0, 10, 480, 30, "ST_TITLE", 1.2)
	StatsText("TextLevel1", 0, 38, 480, 20, "")
	StatsText("TextUnlocked", 0, 262, 480, 18, "")
	StatsText("StatsScreen_next_text", 0, 6, 140, 18, "ST_NEXT")
	game:CacheUI({ classname = "UIElement", name = "StatsScreen_next", x = 170, y = 282, w = 140, h = 30,
	               material = "stats_button", r = 0.6, g = 1, b = 0.6, rp = 1, gp = 0.8, bp = 0.5,
	               event = "NextLevel", children = { { name = "StatsScreen_next_text" } } })
	game:CacheUI({ classname = "UIElement", name = "StatsScreen", x = 0, y = 0, w = 480, h = 320,
	               material = "stats_back", u0 = 0, v0 = 0, u1 = 0.9375, v1 = 0.625, visible = false,
	               children = { { name = "StatsScreen_title" }, { name = "TextLevel1" },
	                            { name = "StatsScreen_panel" }, { name = "TextUnlocked" },
	                            { name = "StatsScreen_next" } } })
end

-- The level is over: the player's screen becomes the statistics screen,
-- over a world no longer drawn, and the game scores the level.
function StatsScreen_Show(partime)
	local player = game:Get("player1")
	if player then
		player:Message("DisableShooting", {})
		player:Message("HideWeapon", {})
		player:Message("SetUI", { ui = "StatsScreen" })
		player:Message("ShowUI", {})
	end
	game:SetIsWorldVisible(false)
	game:UpdateResultsScreen({ partime = partime })
end
