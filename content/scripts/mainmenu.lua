-- The front end: a title over a backdrop, the build's version and the way
-- into the game.

function LevelInit()
	game:CacheFont({ classname = "UIFont", name = "uifont", filename = "uifont.tvfnt" })
	game:CacheTexture("menu_back.pvr")
	game:CacheMaterial({ classname = "MaterialDiffuse", name = "menu_back", diffusemap = "menu_back.pvr" })
	game:CacheMaterial({ classname = "MaterialDiffuse", name = "mainmenu", diffusemap = "wall.pvr" })
	game:CacheUI({ classname = "UIElement", name = "MenuBackdrop", x = 0, y = 0, w = 480, h = 320,
	               material = "menu_back", u0 = 0, v0 = 0, u1 = 0.9375, v1 = 0.625 })
	game:CacheUI({ classname = "UITextBox", name = "MenuTitle", x = 0, y = 40, w = 480, h = 60,
	               font = "uifont", fontscale = 2, alignment = "center", text = "MENU_TITLE" })
	game:CacheUI({ classname = "UITextBox", name = "BuildVersion", x = 4, y = 300, w = 300, h = 16,
	               font = "uifont", fontscale = 0.6, text = "" })
	game:CacheUI({ classname = "UIElement", name = "MainMenuRoot", x = 0, y = 0, w = 480, h = 320,
	               children = { { name = "MenuBackdrop" }, { name = "MenuTitle" }, { name = "BuildVersion" } } })
	CacheCommonWidgets({ "MainMenuRoot" })
end

function LevelMain()
	game:SetFadeBlack()
	game:StartFadeIn(1 / 20)
end
