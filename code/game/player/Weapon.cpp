#include "code/game/player/Weapon.h"

#include <GLES/gl.h>

#include <boost/pointer_cast.hpp>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Engine/Application.h"
#include "Engine/Camera.h"
#include "Engine/GameInterface.h"
#include "Engine/InputEvent.h"
#include "Engine/Model.h"
#include "Engine/UIElement.h"
#include "Engine/UIFunctions.h"
#include "Math/Matrix.h"
#include "Math/Vector4.h"
#include "System/SystemModuleSound.h"
#include "code/game/hooks/GameStateHooks.h"
#include "code/game/hooks/WorldHooks.h"
#include "code/game/level/TolvaneCamera.h"
#include "code/game/objects/ScriptCount.h"
#include "code/game/player/Crosshair.h"
#include "code/game/player/Player.h"
#include "code/game/save/Settings.h"

namespace {

const float DEFAULT_HIT_RANGE = 50000.0f;
const float DEFAULT_HEADSHOT_MULTIPLIER = 4.0f;
const float DEFAULT_CHARGE_FRAME_INCREMENT = 1.0f / 15.0f;
const float TOTAL_CHARGE_AMOUNT = 8.0f;
// Weapon models animate slower than the world's.
const float kWeaponAnimationRate = 0.6f;
// How far the model drops while a hit kick runs: a jolt that keeps the gun
// in view, not a drop out of it.
const float kSlashDrop = 0.25f;
// The sway's shift toward the aim and its dip, in the eye's units with the
// crosshair at the screen's edge: a fraction of the gun's own size, which
// keeps it clear of the buttons and on the screen.
const float kSwayShift = 0.25f;
const float kSwayDip = 0.5f;
// The held gun's share of the depth range: nearer than anything of the
// world, so a monster at arm's length never draws across it.
const float kHeldGunDepth = 1.0f / 64.0f;
// The ride's own lens (the levels' staging sets it), which the held gun is
// drawn through.
const float kHeldGunLensDeg = 60.0f;
// How low a shell-by-shell reload takes the gun at the bottom of its
// lowering (the state machine's lowering runs to kLoweredDepth below).
const float kReloadDip = 0.3f;
const float kLoweredDepth = 16.0f;

void ReadInt(const Properties &props, const char *key, int &out) {
    float value = 0.0f;
    if (props.Get<float>(key, value)) out = ScriptCountFromNumber(value);
}

bool GamePaused() {
    GameStateHooks *hooks = CurrentGameStateHooks();
    return hooks && hooks->IsPaused();
}

// The cinematic bars are up: the HUD, this weapon's button with it, stays hidden.
bool LetterBoxed() {
    GameStateHooks *hooks = CurrentGameStateHooks();
    return hooks && hooks->IsLetterBoxed();
}

}  // namespace

Weapon::Weapon(Properties &props)
    : GameObject(props),
      active(false),
      state(Ready),
      shootingEnabled(true),
      firstShot(false),
      ammoDisplayDirty(true),
      visible(true),
      magazineSize(30),
      magazineCount(30),
      lowAmmoThreshold(-1),
      lowAmmoWarned(false),
      autoReloadDone(false),
      infiniteAmmo(false),
      ammoType(Shells),
      burstCount(1),
      shotDamage(5),
      headshotMultiplier(DEFAULT_HEADSHOT_MULTIPLIER),
      isNova(false),
      shotsRemaining(0),
      ammoPerShot(1),
      pelletCount(1),
      spread(0.0f),
      reloadCount(0),
      reloadDelay(0),
      reloadCountdown(0),
      reloadFinishing(false),
      charge(0.0f),
      hitRange(DEFAULT_HIT_RANGE),
      damageFalloff(false),
      falloffStart(0.0f),
      continuousFire(false),
      dryFire(false),
      charging(false),
      chargePerTick(DEFAULT_CHARGE_FRAME_INCREMENT),
      maxCharge(TOTAL_CHARGE_AMOUNT),
      fireDelayCounter(0),
      shotDelay(-1),
      painMultiplier(1.0f),
      firingEffectSpeed(50.0f),
      hasReloadAnimation(true),
      loweringSpeed(1.0f),
      pointScale(1.0f) {
    if (Game()) Subscribe(Game(), "DrawReticle", fastdelegate::MakeDelegate(this, &Weapon::OnDrawReticle));

    std::string modelName;
    if (props.Get<std::string>("modelname", modelName)) {
        boost::shared_ptr<Model> model;
        if (gApplication) gApplication->GetResource(modelName, model);
        modelController.SetModel(model);
        hasReloadAnimation = model && model->HasAnimation("reload");
    }

    std::string flashName;
    if (props.Get<std::string>("flashname", flashName) && Game()) {
        // The flash bears the name of its model.
        Properties flashProps;
        flashProps.Set("classname", "WeaponFlash");
        flashProps.Set("name", flashName);
        flashProps.Set("modelname", flashName);
        flash = Game()->GetObjectManager().Instance(flashProps);
    }

    props.Get<std::string>("fire_soundbank", fireSound);
    props.Get<std::string>("fire_loop_soundbank", fireLoopSound);
    props.Get<std::string>("fire_end_soundbank", fireEndSound);
    props.Get<std::string>("reload_soundbank", reloadSound);
    props.Get<std::string>("reload_end_soundbank", reloadEndSound);
    props.Get<std::string>("raise_soundbank", raiseSound);
    props.Get<std::string>("lower_soundbank", lowerSound);
    props.Get<std::string>("idle_soundbank", idleSound);
    props.Get<std::string>("charging_soundbank", chargingSound);
    props.Get<std::string>("firing_effect", firingEffect);
    props.Get<float>("firing_effect_speed", firingEffectSpeed);

    crosshair.reset(new Crosshair(props));

    props.Get<float>("pointscale", pointScale);
    ReadInt(props, "magazine_size", magazineSize);
    magazineCount = magazineSize;
    ReadInt(props, "shot_damage", shotDamage);
    ReadInt(props, "burst_count", burstCount);
    ReadInt(props, "reload_count", reloadCount);
    ReadInt(props, "reload_delay", reloadDelay);
    ReadInt(props, "pellet_count", pelletCount);
    ReadInt(props, "per_shot_ammo_reduction", ammoPerShot);
    ReadInt(props, "shot_delay", shotDelay);
    ReadInt(props, "low_ammo", lowAmmoThreshold);
    props.Get<float>("max_spread_distance", spread);
    props.Get<float>("charge_tick_amount", chargePerTick);
    props.Get<float>("charge_max_amount", maxCharge);
    props.Get<float>("hit_range", hitRange);
    props.Get<bool>("is_continuous_firing", continuousFire);
    props.Get<bool>("do_dry_fire", dryFire);
    props.Get<bool>("is_nova", isNova);
    charging = isNova;
    Properties::const_iterator where;
    if (props.Find(Hash("damage_falloff_range"), where)) {
        damageFalloff = true;
        props.Get<float>("damage_falloff_range", hitRange);
    }
    props.Get<float>("distance_until_falloff", falloffStart);
    props.Get<float>("headshot_multiplier", headshotMultiplier);
    props.Get<bool>("has_infinite_ammo", infiniteAmmo);
    std::string ammoName;
    if (props.Get<std::string>("ammo_type", ammoName) && !ammoName.empty()) ammoType = AmmoTypeFromName(ammoName);

    modelController.SetAnimationRate(kWeaponAnimationRate);

    props.Get<float>("x", modelOffset.x);
    props.Get<float>("y", modelOffset.y);
    props.Get<float>("z", modelOffset.z);
    props.Get<float>("pain_multiplier", painMultiplier);

    std::string widgetName;
    if (props.Get<std::string>("interface", widgetName) && gApplication)
        gApplication->GetResource(widgetName, interfaceWidget);

    modelController.PlayAnimation("idle", false, 1.0f);

    if (Game()) player = Game()->GetPlayer();
}

Weapon::~Weapon() {}

Player *Weapon::GetPlayer() const {
    boost::shared_ptr<GameObject> owner = player.lock();
    // The owner lives in the object manager, so the pointer outlives this call.
    return dynamic_cast<Player *>(owner.get());
}

void Weapon::OnFrameTick() {
    if (!active) return;
    TickState();
    PlaceModel();
}

void Weapon::PlaceModel() {
    if (Game()) crosshair->SetPos(Game()->GetAimPoint());

    WorldHooks *world = WorldOf(*this);
    TolvaneCamera *camera = world ? world->GetRailCamera() : nullptr;
    const float slash = camera ? camera->GetSlashEffectFrac() : 1.0f;
    Vector3 position = modelOffset;
    // The gun is held on the side of the reload button, past it toward the
    // middle; with the buttons swapped it changes hands with them.
    if (IsControlToggleEnabled()) position.x = -position.x;
    position.y += -kSlashDrop * (1.0f - slash);
    // A shell-by-shell reload lowers the gun only as far as it stays in
    // view, and raises it from there: it reads as lowered, not as gone.
    const bool reloadPose = state == LowerForReload || (state == Raise && raiseAfterReload);
    if (reloadPose)
        position.y += loweringOffset.y * (kReloadDip / kLoweredDepth);
    else if (state == Raise || state == Lower)
        position += loweringOffset;

    // Sway toward the crosshair's distance from the screen's centre: the gun
    // turns with the aim and shifts a little with it; aimed high it sinks as
    // it tips up, aimed low it only tips down, so that it never leaves the
    // screen nor reaches the buttons.
    const float cx = crosshair->GetPos().x - 240.0f;
    const float cy = crosshair->GetPos().y - 160.0f;
    drawPosition = Vector3(position.x + cx / 240.0f * kSwayShift, position.y + std::min(cy, 0.0f) / 160.0f * kSwayDip,
                           position.z);
    drawAngles = Vector3(cy * 0.09375f, cx * -0.0625f, 0.0f);
}

void DrawInViewSpace(ModelController &model, const Vector3 &position, const Vector3 &angles, const Camera *view) {
    // Through the ride's own lens, whatever the view's does: a boss's close
    // view, a blow's or a grab's narrowing would swell the gun in the hands
    // out of the screen.
    if (view) {
        Camera lens = *view;
        lens.SetFovDeg(kHeldGunLensDeg);
        Matrix projection;
        lens.CalculateProjectionMatrix(projection);
        projection.Transpose();
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadMatrixf(projection.m);
    }
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // Relative to the eye: the camera does not move it.
    glLoadIdentity();
    glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
    glTranslatef(position.x, position.y, position.z);
    glRotatef(angles.x, 1.0f, 0.0f, 0.0f);
    glRotatef(angles.y, 0.0f, 1.0f, 0.0f);
    glDepthRangef(0.0f, kHeldGunDepth);
    model.Draw();
    glDepthRangef(0.0f, 1.0f);
    glPopMatrix();
    if (view) {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
}

bool Weapon::ScreenBox(Vector2 &min, Vector2 &max) const {
    const Camera *view = Game() ? Game()->GetViewCamera() : nullptr;
    Vector3 mins, maxs;
    // The bounds of the frame it shows are only read.
    ModelController &model = const_cast<ModelController &>(modelController);
    if (!active || !visible || !drawEnabled || !view || !model.GetBounds(mins, maxs)) return false;
    Camera lens = *view;
    lens.SetFovDeg(kHeldGunLensDeg);
    const Camera::ScreenView &screen = lens.View();
    // From the eye's own axes back into the world, where the lens projects.
    Matrix eyeToWorld;
    lens.CalculateViewMatrix(eyeToWorld);
    eyeToWorld.Invert();
    // As DrawInViewSpace places it: tipped by its angles, moved to its
    // place, turned half round about the eye's up.
    const float ax = drawAngles.x * TOLVANE_M_DEG2RAD, ay = drawAngles.y * TOLVANE_M_DEG2RAD;
    bool any = false;
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 c(corner & 1 ? maxs.x : mins.x, corner & 2 ? maxs.y : mins.y, corner & 4 ? maxs.z : mins.z);
        const Vector3 turned(c.x * std::cos(ay) + c.z * std::sin(ay), c.y, -c.x * std::sin(ay) + c.z * std::cos(ay));
        const Vector3 tipped(turned.x, turned.y * std::cos(ax) - turned.z * std::sin(ax),
                             turned.y * std::sin(ax) + turned.z * std::cos(ax));
        const Vector3 placed = tipped + drawPosition;
        const Vector4 world = eyeToWorld * Vector4(-placed.x, placed.y, -placed.z, 1.0f);
        Vector2 at;
        if (world.w == 0.0f || !screen.Project(Vector3(world.x / world.w, world.y / world.w, world.z / world.w), at))
            continue;
        if (!any) {
            min = max = at;
            any = true;
        }
        min = Vector2(std::min(min.x, at.x), std::min(min.y, at.y));
        max = Vector2(std::max(max.x, at.x), std::max(max.y, at.y));
    }
    return any;
}

void Weapon::OnDraw() {
    if (!active || !visible) return;
    DrawInViewSpace(modelController, drawPosition, drawAngles, Game() ? Game()->GetViewCamera() : nullptr);
}

void Weapon::OnDrawUI() {
    if (!active || !visible || GamePaused() || LetterBoxed()) return;
    if (interfaceWidget) interfaceWidget->Draw();
}

void Weapon::DrawCrosshairAt(const Vector2 &p) {
    crosshair->SetPos(p);
    crosshair->Draw();
}

void Weapon::OnDrawReticle(Properties &) {
    if (!active || !visible || GamePaused()) return;
    crosshair->Draw();
}

void Weapon::HitTestUI(UIClickData &points) {
    if (interfaceWidget) interfaceWidget->HitTest(points);
}

void Weapon::SetSwitchWeaponButtonDim(bool dim) { SetElementDim(interfaceWidget, dim); }

const Vector2 &Weapon::GetCrosshairPos() const { return crosshair->GetPos(); }

void Weapon::SetCrosshairPos(const Vector2 &p) { crosshair->SetPos(p); }

void Weapon::SetCrosshairColor(float r, float g, float b, float a) { crosshair->color = Vector4(r, g, b, a); }

void Weapon::SetMagazineCount(int count) {
    if (!HasMagazine()) return;
    magazineCount = count < magazineSize ? count : magazineSize;
    ammoDisplayDirty = true;
}

int Weapon::GetDisplayMagazineCount() const {
    if (state != Charging) return magazineCount;
    return magazineCount - ScriptCountFromNumber(charge);
}

unsigned int Weapon::GetPlayerAmmo() const {
    Player *owner = GetPlayer();
    return owner ? owner->GetAmmoCountForType(ammoType) : 0u;
}

void Weapon::AddAmmoToMagazine(int n) {
    if (!HasMagazine()) return;
    const long long supply = infiniteAmmo ? magazineSize : (long long)GetPlayerAmmo();
    const long long room = (long long)magazineSize - magazineCount;
    long long amount = supply < n ? supply : n;
    if (room < amount) amount = room;
    // Nothing to add must take nothing: a negative amount would be handed
    // to the player's stock as an enormous unsigned one.
    if (amount <= 0) return;
    magazineCount += int(amount);
    if (!infiniteAmmo) RemoveAmmoFromPlayer(int(amount));
    ammoDisplayDirty = true;
}

int Weapon::GetAmmoReservesCount() const {
    if (infiniteAmmo) return 0;
    const unsigned int ammo = GetPlayerAmmo();
    return ammo > unsigned(INT32_MAX) ? INT32_MAX : int(ammo);
}

void Weapon::RemoveAmmoFromPlayer(int n) {
    if (infiniteAmmo || n <= 0) return;
    if (Player *owner = GetPlayer()) owner->RemoveAmmoForType(unsigned(n), ammoType);
}

Vector3 Weapon::GetPlayerPos() const {
    boost::shared_ptr<GameObject> owner = player.lock();
    return owner ? owner->transform.position : Vector3();
}

void Weapon::StartLoopingIdleSound() {
    if (!active || !gSound) return;
    idleSoundInstance = gSound->PlaySoundEx(idleSound.c_str());
}

void Weapon::PlayOnce(const std::string &sound) {
    if (gSound) gSound->PlaySound(sound.c_str());
}

void Weapon::StopSound(boost::shared_ptr<SoundInstance> &sound) {
    if (!sound) return;
    sound->Stop(false);
    sound.reset();
}

void Weapon::StopLoopingIdleSound() { StopSound(idleSoundInstance); }

void Weapon::StartLoopingFireSound() {
    if (gSound) fireLoopSoundInstance = gSound->PlaySoundEx(fireLoopSound.c_str());
}

void Weapon::StopLoopingFireSound() { StopSound(fireLoopSoundInstance); }
