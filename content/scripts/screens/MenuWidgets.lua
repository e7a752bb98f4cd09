-- Building blocks of the 2-D screens, shared by the front end and the
-- levels' own windows. Every widget is cached by name; a parent lists its
-- children by name and places them relative to itself.

-- A label centred on its button; the button's own name plus "_text". The
-- box is as tall as the button: a line that does not fit is not drawn.
function Label(name, w, h, text)
	game:CacheUI({ classname = "UITextBox", name = name .. "_text", x = 0, y = (h - 18) / 2, w = w, h = h,
	               font = "uifont", fontscale = 0.7, alignment = "center", text = text })
end

-- A plate that sends event when a touch that pressed it ends on it. Extra
-- children (a list of names) are drawn over the plate after its label.
function Button(name, x, y, w, h, text, event, tint, extra)
	Label(name, w, h, text)
	tint = tint or { 1, 1, 1 }
	local children = { { name = name .. "_text" } }
	for _, child in ipairs(extra or {}) do children[#children + 1] = { name = child } end
	game:CacheUI({ classname = "UIElement", name = name, x = x, y = y, w = w, h = h, material = "menu_button",
	               r = tint[1], g = tint[2], b = tint[3], rp = 1, gp = 0.8, bp = 0.5, event = event,
	               children = children })
end

function Text(name, x, y, w, h, text, scale)
	game:CacheUI({ classname = "UITextBox", name = name, x = x, y = y, w = w, h = h,
	               font = "uifont", fontscale = scale or 0.7, alignment = "center", text = text })
end

-- The textures and materials the blocks above draw with.
function CacheMenuMaterials()
	game:CacheFont({ classname = "UIFont", name = "uifont", filename = "uifont.tvfnt" })
	game:CacheTexture("menu_button.pvr")
	game:CacheTexture("menu_window.pvr")
	game:CacheMaterial({ classname = "MaterialDiffuse", name = "menu_button", diffusemap = "menu_button.pvr" })
	game:CacheMaterial({ classname = "MaterialBlend", name = "menu_window", diffusemap = "menu_window.pvr" })
end
