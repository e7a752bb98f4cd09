-- "level1"'s Nova and sentry robot. Required at the end of the level script,
-- after its LevelInit and LevelMain: this file wraps both, so their resources
-- are cached with the level's and the objects placed with the level's.
--
--   near the start    the Nova lies on the floor, turning: tap it for a few
--                     cells and the gun itself, which takes the minigun's
--                     place (both go in the third slot). Hold fire to charge (up to
--                     8 cells), release to throw a ball of light that hurts
--                     everything it passes close to.
--   down the hall     a sentry robot hovers high by the right wall, glowing
--                     teal: the ride passes beside it, not under it.
--                     A Nova ball (or a barrel going up) near it makes it
--                     flinch and flash red; the centre print says so.

require("NovaSentry")

local LevelInitBeforeNova = LevelInit
function LevelInit()
	LevelInitBeforeNova()
	NovaSentry_Cache()
end

local LevelMainBeforeNova = LevelMain
function LevelMain()
	LevelMainBeforeNova()
	NovaSentry_PlaceNova(64, 25.6, -1600)
	-- Off the ride's line and well over the eye, so that it leaves the view
	-- by its upper corner as the ride passes, rather than sweep huge
	-- through the top of it.
	NovaSentry_PlaceSentry(-176, 208, -1024)
	NovaSentry_ListenToSentry()
end
