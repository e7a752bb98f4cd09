-- "level1": a walk down a long stone hall. The camera rides the rail from
-- one end to the other; a caption greets the player, a short letterbox
-- cinematic frames the door, and the screen fades out at the far end.

require("Emitters")
require("WorldObjectsSample")

function LevelInit()
	game:CacheTexture("wall.pvr")
	game:CacheTexture("sky.pvr")
	game:CacheMaterial({ classname = "MaterialDiffuse", name = "level1", diffusemap = "wall.pvr" })
	game:CacheMaterial({ classname = "MaterialDiffuse", name = "skydome_level1", diffusemap = "sky.pvr" })
	game:CacheTexture("particle_dot.pvr")
	for _, m in ipairs(EmitterMaterials) do game:CacheMaterial(m) end
	for _, d in ipairs(EmitterDefinitions) do game:CacheEmitterDef(d) end
	CacheCommonWidgets({})
	game:SetFogParameters({ r = 0.12, g = 0.1, b = 0.1, a = 1, fogstart = 40, fogend = 160 })
end

function LevelMain()
	game:SetFadeBlack()
	game:StartFadeIn(1 / 30)
	game:SetCameraSpeed(0.1, 0.05)
	game:SetUIWidgetText({ widget = "CenterPrint", text = "LEVEL1_ENTER" })
	Story_Start()
end
