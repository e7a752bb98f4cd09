-- The levels in playing order: the campaign, then the bonus maps. Each
-- campaign level leads to the next; the last one ends the campaign.
--   name:        the level's script and map, and the name its progress is saved under
--   title:       the key of its title in the string table
--   sky:         the sky it loads with, one of Skies ("" for none)
--   picture:     its picture: texture picture .. ".pvr", material "mmui_" .. picture,
--                and the level select's widget of that name
--   bonus:       true for a bonus map (listed in the maps menu, never locked)
--   checkpoints: the last checkpoint its script saves (1 when none past its start);
--                a saved checkpoint past it is set aside
-- The game reads this file once, at start, and leaves out (with an error)
-- a row whose names are not what the content has: a level's script and map,
-- a sky of Skies, a picture's texture. The scripts get the list it kept: the
-- globals Levels and Skies and Levels_Find(name) are the game's, whatever
-- this file holds, and require("Levels") does not run it again.

-- The skies a level may stand under: the sky's material and its texture.
Skies = { skydome_mars = "sky.pvr", skydome_hell = "sky_hell.pvr", skydome_night = "sky_night.pvr" }

Levels = {
	{ name = "level1", title = "level1", sky = "skydome_mars", picture = "thumbnail_lvl_01", checkpoints = 3 },
	{ name = "level2", title = "level2", sky = "skydome_mars", picture = "thumbnail_lvl_02", checkpoints = 3 },
	{ name = "level3", title = "level3", sky = "", picture = "thumbnail_lvl_03", checkpoints = 3 },
	{ name = "level4", title = "level4", sky = "", picture = "thumbnail_lvl_04", checkpoints = 3 },
	{ name = "level5", title = "level5", sky = "skydome_hell", picture = "thumbnail_lvl_05", checkpoints = 3 },
	{ name = "level6", title = "level6", sky = "skydome_hell", picture = "thumbnail_lvl_06", checkpoints = 3 },
	{ name = "level7", title = "level7", sky = "", picture = "thumbnail_lvl_07", checkpoints = 3 },
	{ name = "level8", title = "level8", sky = "skydome_night", picture = "thumbnail_lvl_08", checkpoints = 3 },
	{ name = "level9", title = "level9", sky = "", picture = "thumbnail_lvl_09", bonus = true, checkpoints = 3 },
}
