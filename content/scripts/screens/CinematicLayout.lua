-- The cinematic letterbox's controls. The letterbox finds them by name once
-- the level's scripts have cached them; both start hidden and the letterbox
-- shows them while it runs. A level script caches them with:
--   for _, m in ipairs(CinematicMaterials) do game:CacheMaterial(m) end
--   for _, w in ipairs(CinematicWidgets) do game:CacheUI(w) end

CinematicMaterials = {
	{ classname = "MaterialBlend", name = "button_skip_01", diffusemap = "button_skip_01.pvr" },
	{ classname = "MaterialBlend", name = "text_click", diffusemap = "text_click.pvr" },
}

CinematicWidgets = {
	-- Top right, over the top bar; a tap sends "SkipCinematic".
	{ classname = "UIElement", name = "button_skip_01", material = "button_skip_01",
	  x = 408, y = 8, w = 64, h = 32, event = "SkipCinematic", visible = false },
	-- "CLICK", centred over the bottom bar.
	{ classname = "UIElement", name = "TextTapP", material = "text_click",
	  x = 212, y = 288, w = 56, h = 16, voob = true, voob_scale = 0.3, visible = false },
}
