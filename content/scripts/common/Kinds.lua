-- What every monster kind caches alike: its textures (the shared normal map
-- "zombie_nm.pvr" among them where the kind dissolves by its alpha), then its
-- materials, then its models, each list in its own order.
function Kinds_Cache(textures, materials, models)
	for _, t in ipairs(textures) do game:CacheTexture(t) end
	for _, m in ipairs(materials or {}) do game:CacheMaterial(m) end
	for _, m in ipairs(models or {}) do game:CacheModel(m) end
end

-- A monster of the kind that t.classname names, with the content's numbers
-- for that kind (game:MonsterKind: model, sizes, speed, health, damage, ...),
-- then the keys of t and of the tables after it, the later ones last.
function Kinds_Spawn(t, ...)
	return Level_Spawn(game:MonsterKind(t.classname), t, ...)
end
