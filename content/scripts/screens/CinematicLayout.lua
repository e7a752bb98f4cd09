-- The cinematic letterbox's controls. The letterbox finds them by name once
-- the level's scripts have cached them, and draws and shows them only while
-- it runs. A level script caches them, after the font
-- "uifont", with:
--   for _, m in ipairs(CinematicMaterials) do game:CacheMaterial(m) end
--   for _, w in ipairs(CinematicWidgets) do game:CacheUI(w) end

CinematicMaterials = {
	{ classname = "MaterialBlend", name = "button_skip_01", diffusemap = "button_skip_01.pvr" },
}

CinematicWidgets = {
	-- Top right, over the top bar; a tap sends "SkipCinematic".
	{ classname = "UIElement", name = "button_skip_01", material = "button_skip_01",
	  x = 408, y = 8, w = 64, h = 32, event = "SkipCinematic", visible = false },
	-- Over the bottom bar, what a click does: the caption ends and play goes on.
	{ classname = "UITextBox", name = "TextTapP", font = "uifont", fontscale = 0.7, alignment = "center",
	  x = 120, y = 284, w = 240, h = 24, text = "CINEMATIC_CLICK", visible = false },
}
