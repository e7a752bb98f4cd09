// Script commands: spawning, lookup and resource caching.
#include <luabind/adopt_policy.hpp>
#include <luabind/iterator_policy.hpp>

#include "Engine/GameInterface.h"
#include "Engine/Material.h"
#include "Engine/Model.h"
#include "Engine/ResourceManager.h"
#include "Engine/ScriptLedger.h"
#include "Engine/Texture.h"
#include "Engine/UIElement.h"
#include "Engine/UIFontElement.h"
#include "Game/GameObjectManager.h"
#include "Game/ScriptObject.h"
#include "Game/ScriptUIElement.h"
#include "Game/ScriptUtil.h"
#include "Util/Log.h"
#include "code/game/monsters/MonsterKinds.h"
#include "code/game/script/ScriptCommands.h"

namespace {

// The table commands' common start: a table within the cap on one
// command's table becomes a bag, anything else is refused aloud. What is made
// from it is the ledger's to admit (the resource manager asks it for each
// new resource).
bool TableToBag(TolvaneGameScript &script, const luabind::object &table, const char *command, Properties &bag) {
    if (!ScriptUtil::IsTable(table)) {
        Log(kLogError, "ERROR: Ignored %s call for non-table parameter\n", command);
        return false;
    }
    if (!script.AdmitTable(command, table)) return false;
    ScriptUtil::PropertiesFromTable(bag, table);
    return true;
}

// The loading screen's turn before a resource is made.
void BeforeResource() {
    if (ScreenHooks *screen = CurrentScreenHooks()) screen->OnCreateResource();
}

// Makes or finds a named resource, giving the loading screen its turn
// first, and marks it as used by this level.
template <class T>
void CacheTagged(ScriptHooks &game, Properties &bag) {
    BeforeResource();
    boost::shared_ptr<T> resource;
    game.GetGameResources().CreateResource(resource, bag);
    if (resource) resource->levelTag = game.GetUnpausedTickCount();
}

// A table entry that the bag kept as a script value; false (after the
// bag's cast warning) for a plain value in its place.
bool ScriptTable(const Properties &bag, const char *key, luabind::object &out) {
    if (!bag.Get<luabind::object>(key, out)) return false;
    return ScriptUtil::IsTable(out);
}

}  // namespace

ScriptObject *TolvaneGameScript::LUA_Spawn(const Table &table) {
    Properties bag;
    if (!TableToBag(*this, table, "Spawn", bag) || !AdmitThing("Spawn", bag)) return new ScriptObject();
    std::string name;
    bag.Get<std::string>("name", name);
    if (!AdmitName("Spawn", name.c_str())) return new ScriptObject();
    ScriptHooks *game = CurrentScriptHooks();
    boost::shared_ptr<GameObject> object;
    if (game) object = game->GetObjectManager().Instance(bag);
    if (!object) Log(kLogError, "ERROR: Script failed to spawn entity\n");
    return new ScriptObject(object);
}

luabind::object TolvaneGameScript::LUA_MonsterKind(const std::string &className) {
    // A fresh table every call: what a script does with it stays its own,
    // and the row itself is never written.
    luabind::object row = luabind::newtable(GetState());
    if (!AdmitName("MonsterKind", className.c_str())) return row;
    const MonsterKindFacts *kind = FindMonsterKind(className);
    if (!kind) {
        Log(kLogError, "ERROR: game:MonsterKind: '%s' is no monster kind\n", className.c_str());
        return row;
    }
    for (const std::pair<std::string, boost::any> &key : kind->spawnDefaults) {
        if (const float *number = boost::any_cast<float>(&key.second))
            row[key.first] = *number;
        else if (const bool *flag = boost::any_cast<bool>(&key.second))
            row[key.first] = *flag;
        else if (const std::string *text = boost::any_cast<std::string>(&key.second))
            row[key.first] = *text;
    }
    return row;
}

ScriptObject *TolvaneGameScript::LUA_Get(const std::string &name) {
    ScriptHooks *game = CurrentScriptHooks();
    boost::shared_ptr<GameObject> object;
    if (game) object = game->GetObjectManager().Get(name);
    return object ? new ScriptObject(object) : new ScriptObject();
}

void TolvaneGameScript::LUA_CacheMaterial(const Table &table) {
    Properties bag;
    ScriptHooks *game = CurrentScriptHooks();
    if (TableToBag(*this, table, "CacheMaterial", bag) && game)
        CacheTagged<Material>(*game, bag);
}

void TolvaneGameScript::LUA_CacheFont(const Table &table) {
    Properties bag;
    ScriptHooks *game = CurrentScriptHooks();
    if (TableToBag(*this, table, "CacheFont", bag) && game)
        CacheTagged<UIFontElement>(*game, bag);
}

void TolvaneGameScript::LUA_CacheTexture(const std::string &name) {
    ScriptHooks *game = CurrentScriptHooks();
    if (!game || !AdmitName("CacheTexture", name.c_str())) return;
    Properties bag;
    bag.Set("classname", std::string("Texture"));
    bag.Set("filename", name);
    CacheTagged<Texture>(*game, bag);
}

void TolvaneGameScript::LUA_CacheModel(const Table &table) {
    Properties bag;
    ScriptHooks *game = CurrentScriptHooks();
    if (!TableToBag(*this, table, "CacheModel", bag) || !game) return;
    BeforeResource();
    boost::shared_ptr<Model> model;
    // A model made before keeps its tag and its animations.
    if (!game->GetGameResources().CreateResource(model, bag) || !model) return;
    model->levelTag = game->GetUnpausedTickCount();
    luabind::object anims;
    if (!ScriptTable(bag, "anims", anims)) return;
    for (luabind::iterator it(anims), end; it != end; ++it) {
        if (luabind::type(it.key()) != LUA_TSTRING) {
            Log(kLogPrint, "PropertiesFromTable: skipped non-string key\n");
            continue;
        }
        if (luabind::type(*it) != LUA_TSTRING) continue;
        model->AddAnimation(luabind::object_cast<std::string>(it.key()), luabind::object_cast<std::string>(*it));
        // The animations are the model's to hold too, each counted as it
        // comes: the one that passes the cap is the last loaded.
        if (!model->ledgerShare.Take(ScriptLedger::ThingBytes(bag) + model->HeldBytes())) {
            model->ledgerShare.Force(ScriptLedger::ThingBytes(bag) + model->HeldBytes());
            ScriptLedger::Refuse("game:CacheModel: a model's animations");
            return;
        }
    }
    model->ledgerShare.Force(ScriptLedger::ThingBytes(bag) + model->HeldBytes());
}

ScriptUIElement *TolvaneGameScript::LUA_CacheUI(const Table &table) {
    Properties bag;
    ScriptHooks *game = CurrentScriptHooks();
    if (!TableToBag(*this, table, "CacheUI", bag) || !game)
        return new ScriptUIElement(boost::shared_ptr<UIElement>());
    std::string name;
    bag.Get<std::string>("name", name);
    const unsigned int tag = game->GetUnpausedTickCount();
    boost::shared_ptr<UIElement> widget;
    if (game->GetGameResources().GetResource(name, widget)) {
        // Cached before: only marked as used again.
        widget->levelTag = tag;
        for (const auto &child : widget->children)
            if (child) child->levelTag = tag;
        return new ScriptUIElement(widget);
    }
    BeforeResource();
    game->GetGameResources().CreateResource(widget, bag);
    if (!widget) return new ScriptUIElement(widget);
    widget->levelTag = tag;
    luabind::object children;
    if (ScriptTable(bag, "children", children)) {
        for (luabind::iterator it(children), end; it != end; ++it) {
            if (luabind::type(*it) != LUA_TTABLE) continue;
            Properties entry;
            ScriptUtil::PropertiesFromTable(entry, *it);
            std::string childName;
            entry.Get<std::string>("name", childName);
            boost::shared_ptr<UIElement> child;
            if (!game->GetGameResources().GetResource(childName, child)) continue;
            // A widget that is already an ancestor is refused.
            if (widget->AddChild(child)) child->levelTag = tag;
        }
    }
    return new ScriptUIElement(widget);
}

void TolvaneGameScript::LUA_CacheEmitterDef(const Table &table) {
    Properties bag;
    ScriptHooks *game = CurrentScriptHooks();
    if (TableToBag(*this, table, "CacheEmitterDef", bag) && game)
        game->CacheParticleEmitterDefinition(bag);
}

void RegisterResourceCommands(GameScriptClass &commands) {
    commands.def("Spawn", &TolvaneGameScript::LUA_Spawn, luabind::adopt(luabind::result))
        .def("Get", &TolvaneGameScript::LUA_Get, luabind::adopt(luabind::result))
        .def("MonsterKind", &TolvaneGameScript::LUA_MonsterKind)
        .def("CacheModel", &TolvaneGameScript::LUA_CacheModel)
        .def("CacheMaterial", &TolvaneGameScript::LUA_CacheMaterial)
        .def("CacheTexture", &TolvaneGameScript::LUA_CacheTexture)
        .def("CacheUI", &TolvaneGameScript::LUA_CacheUI, luabind::adopt(luabind::result))
        .def("CacheFont", &TolvaneGameScript::LUA_CacheFont)
        .def("CacheEmitterDef", &TolvaneGameScript::LUA_CacheEmitterDef);
}
