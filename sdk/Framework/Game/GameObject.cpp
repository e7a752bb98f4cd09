#include "Game/GameObject.h"

#include "Engine/GameInterface.h"
#include "Engine/Model.h"
#include "Game/GameObjectManager.h"
#include "Game/SeekMover.h"
#include "System/SystemModuleSound.h"

namespace {
// Sounds that follow an object read its position through this; set whenever
// objects can exist, since this file makes them.
Vector3 SoundPosition(const GameObject &object) { return object.transform.position; }
const bool sSoundPositionInstalled = (SystemModuleSound::SetObjectPositionFn(&SoundPosition), true);
}  // namespace

GameObject::GameObject(Properties &props)
    : EventHost<Properties>("Unnamed GameObject"),
      tickEnabled(true),
      drawEnabled(true),
      useBossMeter(false),
      bossMeterSent(false),
      manager(nullptr),
      transform(props),
      properties(props) {
    // Asked for by whoever makes the object (the store, a weapon's giver).
    ledgerShare.Force(ScriptLedger::ThingBytes(properties));
    properties.GetRequired<Manager *>("manager", manager);
    if (const GameObjectManager *store = dynamic_cast<const GameObjectManager *>(manager)) game = store->Host();
    properties.GetRequired<std::string>("name", name);
    nameKey = Hash(name);
    properties.GetRequired<std::string>("classname", className);
    properties.Get<float>("eyeoffsetx", eyeOffset.x);
    properties.Get<float>("eyeoffsety", eyeOffset.y);
    properties.Get<float>("eyeoffsetz", eyeOffset.z);
    properties.Get<bool>("use_boss_meter", useBossMeter);

    SetHostName(name);
    AddEvent("Destruct");
    AddEvent("XAnimEnd");
    AddEvent("XAnimLoop");
    AddEvent("AnimDone");
    AddEvent("TickDisabled");
    AddEvent("TickEnabled");
    AddEvent("DrawDisabled");
    AddEvent("DrawEnabled");

    if (GameInterface *host = Game()) Subscribe(host, "FrameTick", fastdelegate::MakeDelegate(this, &GameObject::EVFrameTick));

    HandleMessage("EnableDraw", fastdelegate::MakeDelegate(this, &GameObject::MSG_EnableDraw));
    HandleMessage("DisableDraw", fastdelegate::MakeDelegate(this, &GameObject::MSG_DisableDraw));
    HandleMessage("EnableTick", fastdelegate::MakeDelegate(this, &GameObject::MSG_EnableTick));
    HandleMessage("DisableTick", fastdelegate::MakeDelegate(this, &GameObject::MSG_DisableTick));
    HandleMessage("PlayXAnim", fastdelegate::MakeDelegate(this, &GameObject::MSG_PlayXAnim));
    HandleMessage("WarpToObject", fastdelegate::MakeDelegate(this, &GameObject::MSG_WarpToObject));
}

GameObject::~GameObject() {
    // Subscribers run while every member is still in place.
    GameInterface *host = Game();
    if (host && !host->IsTearingDownLevel()) SendEvent("Destruct");
}

void GameObject::EnableDraw() {
    if (drawEnabled) return;
    drawEnabled = true;
    SendEvent("DrawEnabled");
}

void GameObject::DisableDraw() {
    if (!drawEnabled) return;
    drawEnabled = false;
    SendEvent("DrawDisabled");
}

void GameObject::EnableTick() {
    if (tickEnabled) return;
    tickEnabled = true;
    OnTickEnabled();
    SendEvent("TickEnabled");
}

void GameObject::DisableTick() {
    if (!tickEnabled) return;
    tickEnabled = false;
    OnTickDisabled();
    SendEvent("TickDisabled");
}

void GameObject::PlayXanim(const std::string &animName, bool loop, float speed, bool relative) {
    GameInterface *host = Game();
    if (!host) return;
    const XAnimData *anim = host->GetLevelXanim(animName);
    if (!anim) return;
    xanimPlayer = XAnimPlayer(anim);
    xanimPlayer.SetLooped(loop);
    xanimPlayer.SetSpeed(speed);
    xanimPlayer.SetRelative(relative);
    xanimPlayer.SetRelativeOrigin(transform.position, transform.rotation);
}

void GameObject::TickXanim() {
    if (!xanimPlayer.IsValid()) return;
    if (xanimPlayer.IsLooped() || !xanimPlayer.IsFinished()) {
        bool startedOver = xanimPlayer.Tick();
        xanimPlayer.GetCurrent(transform.position, transform.rotation);
        if (SeekMover *mover = GetSeekMover()) mover->SetPos(transform.position);
        if (startedOver) SendEvent("XAnimLoop");
    } else {
        xanimPlayer = XAnimPlayer();
        SendEvent("XAnimEnd");
    }
}

void GameObject::EVFrameTick(Properties &payload) {
    GameInterface *host = Game();
    if (!bossMeterSent && useBossMeter && host) {
        if (boost::shared_ptr<GameObject> player = host->GetPlayer().lock()) {
            Properties bag;
            bag.Set("name", name);
            player->RecvMessage("SetupBossMeter", bag);
            bossMeterSent = true;
        }
    }
    if (!tickEnabled || !host) return;

    // Holding our own stored reference lets the tick release us; we go when
    // it ends. An object its manager does not hold (released, never stored,
    // or shadowed by a namesake) does not tick.
    const boost::shared_ptr<GameObject> *stored = StoredIn(host->GetObjectManager());
    if (!stored) return;
    const boost::shared_ptr<GameObject> self = *stored;

    TickXanim();
    OnFrameTick();
    if (modelController.Tick()) SendEvent("AnimDone");
}

boost::shared_ptr<Model> GameObject::GetModel() { return modelController.GetModel(); }

boost::shared_ptr<Material> GameObject::GetMaterial() {
    const boost::shared_ptr<Model> model = GetModel();
    return model ? model->GetMaterial() : boost::shared_ptr<Material>();
}

void GameObject::ReleaseFromManager() {
    if (!manager) return;
    UnSubscribeAllEvents();
    messageHandlers.Clear();
    Manager::ObjectMap::const_iterator where;
    boost::shared_ptr<GameObject> stored;
    if (manager->objects.Find(nameKey, where)) stored = where->second;
    // Never release a namesake stored in our place.
    if (stored && stored.get() != this) {
        ObjectManagerReportMissing(this);
        return;
    }
    manager->Release(stored);
}

const boost::shared_ptr<GameObject> *GameObject::StoredIn(const Manager &store) const {
    const Manager::ObjectMap::Sequence &pairs = store.objects.pairs;
    // Where the table held us last, or one step off it when one name came or
    // went before us since. The search finds the first pair of our key; a
    // pair there whose predecessor has a smaller key is that first pair.
    const size_t size = pairs.size();
    for (size_t at : {storedAt, storedAt + 1, storedAt - 1}) {
        if (at >= size || pairs[at].first != nameKey) continue;
        if (at > 0 && !(pairs[at - 1].first < nameKey)) break;
        if (pairs[at].second.get() != this) return nullptr;
        storedAt = at;
        return &pairs[at].second;
    }
    Manager::ObjectMap::const_iterator where;
    if (!store.objects.Find(nameKey, where)) return nullptr;
    storedAt = size_t(where - pairs.begin());
    return where->second.get() == this ? &where->second : nullptr;
}

GameInterface *GameObject::Game() const {
    // Built outside a store: the running module. Otherwise only while the
    // module it was built for still runs, as one that has gone answers nothing.
    if (!game) return gGame;
    return game == gGame ? game : nullptr;
}

GameObjectManager *GameObject::World() const { return dynamic_cast<GameObjectManager *>(manager); }

boost::shared_ptr<GameObject> GameObject::StoredSelf() const {
    if (!manager) return boost::shared_ptr<GameObject>();
    const boost::shared_ptr<GameObject> *stored = StoredIn(*manager);
    return stored ? *stored : boost::shared_ptr<GameObject>();
}

void GameObject::MSG_PlayXAnim(Properties &payload) {
    std::string anim;
    if (!payload.GetRequired<std::string>("anim", anim)) return;
    bool loop = false;
    float speed = 1.0f;
    bool relative = false;
    payload.Get<bool>("loop", loop);
    payload.Get<float>("speed", speed);
    payload.Get<bool>("rel", relative);
    PlayXanim(anim, loop, speed, relative);
}

void GameObject::MSG_WarpToObject(Properties &payload) {
    std::string target;
    GameInterface *host = Game();
    if (!payload.GetRequired<std::string>("name", target) || !host) return;
    boost::shared_ptr<GameObject> other = host->GetObjectManager().Get(target);
    if (!other) return;
    xanimPlayer = XAnimPlayer();
    transform.position = other->transform.position;
    transform.rotation = other->transform.rotation;
}
