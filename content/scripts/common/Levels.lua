-- The levels in playing order: the campaign, then the bonus maps. Each
-- campaign level leads to the next; the last one ends the campaign.
--   name:    the level's script and map, and the name its progress is saved under
--   title:   the key of its title in the string table
--   sky:     the sky it loads with ("" for none)
--   picture: its picture: texture picture .. ".pvr", material "mmui_" .. picture,
--            and the level select's widget of that name
--   bonus:   true for a bonus map (listed in the maps menu, never locked)
Levels = {
	{ name = "level1", title = "level1", sky = "skydome_mars", picture = "thumbnail_lvl_01" },
	{ name = "level2", title = "level2", sky = "skydome_mars", picture = "thumbnail_lvl_02" },
	{ name = "level3", title = "level3", sky = "", picture = "thumbnail_lvl_03" },
	{ name = "level4", title = "level4", sky = "", picture = "thumbnail_lvl_04" },
	{ name = "level5", title = "level5", sky = "skydome_hell", picture = "thumbnail_lvl_05" },
	{ name = "level6", title = "level6", sky = "skydome_hell", picture = "thumbnail_lvl_06" },
	{ name = "level7", title = "level7", sky = "", picture = "thumbnail_lvl_07" },
	{ name = "level8", title = "level8", sky = "skydome_night", picture = "thumbnail_lvl_08" },
	{ name = "level9", title = "level9", sky = "", picture = "thumbnail_lvl_09", bonus = true },
}

-- The row of that name, or nil.
function Levels_Find(name)
	for _, level in ipairs(Levels) do
		if level.name == name then return level end
	end
	return nil
end
