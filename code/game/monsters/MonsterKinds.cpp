#include "code/game/monsters/MonsterKinds.h"

#include "code/game/monsters/Fiend.h"
#include "code/game/monsters/Maggot.h"
#include "code/game/monsters/Wisp.h"
#include "code/game/monsters/Zguard.h"
#include "code/game/monsters/Zombie.h"
#include "code/game/monsters/demons/BossZodev.h"
#include "code/game/monsters/demons/Vazireru.h"
#include "code/game/monsters/demons/VuraZezuro.h"
#include "code/game/monsters/demons/Zazuvera.h"
#include "code/game/monsters/demons/Zodev.h"

namespace {

// A key of the content's numbers; a row made from another one (a variant)
// replaces that one's value in its place.
void Put(MonsterKindFacts &kind, const char *key, boost::any value) {
    for (std::pair<std::string, boost::any> &entry : kind.spawnDefaults)
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    kind.spawnDefaults.emplace_back(key, std::move(value));
}
// A number default as a script's number arrives: the double narrowed to a
// float, so a default and the same number written in a script are one value.
void Number(MonsterKindFacts &kind, const char *key, double value) { Put(kind, key, boost::any(float(value))); }
void Flag(MonsterKindFacts &kind, const char *key, bool value) { Put(kind, key, boost::any(value)); }
void Text(MonsterKindFacts &kind, const char *key, const char *value) {
    Put(kind, key, boost::any(std::string(value)));
}

// What a 0 becomes for most kinds.
MonsterKindFacts::WhenZero CommonZeros() {
    MonsterKindFacts::WhenZero zeros;
    zeros.speed = 8.0f;
    zeros.eye = 96.0f;
    zeros.height = 56.0f;
    zeros.radius = 40.0f;
    return zeros;
}

// Its head sphere's radius and place on the model.
void Head(MonsterKindFacts &kind, double radius, double x, double y, double z) {
    Number(kind, "headradius", radius);
    Number(kind, "headoffsetx", x);
    Number(kind, "headoffsety", y);
    Number(kind, "headoffsetz", z);
}

MonsterKindFacts Row(const char *className) {
    MonsterKindFacts kind;
    kind.className = className;
    return kind;
}

template <class Kind, MonsterKindFacts (*Make)()>
const MonsterKindFacts &Made();

// Builds the class from the bag as it stands, handed its row.
template <class Kind, MonsterKindFacts (*Make)()>
boost::shared_ptr<GameObject> Build(Properties &props) {
    return boost::shared_ptr<GameObject>(new Kind(props, Made<Kind, Make>()));
}

// A row, made once, and the class that its class name builds.
template <class Kind, MonsterKindFacts (*Make)()>
const MonsterKindFacts &Made() {
    static const MonsterKindFacts kind = [] {
        MonsterKindFacts made = Make();
        made.build = &Build<Kind, Make>;
        return made;
    }();
    return kind;
}

// About 60 units tall (32 to a metre), walking 1.6 a tick.
MonsterKindFacts MakeZombie() {
    MonsterKindFacts kind = Row("Zombie");
    kind.painChance = 0.9f;
    kind.painDelay = 0.33f;
    kind.hitRule.sparedInSight = true;
    kind.whenZero.eye = 64.0f;
    kind.whenZero.height = 48.0f;
    kind.whenZero.radius = 24.0f;
    kind.sounds.sight = "Monsters/Zombie/Fat/Sight";
    kind.sounds.pain = "Monsters/Zombie/Fat/Pain";
    kind.sounds.death = "Monsters/Zombie/Fat/Death";
    kind.sounds.attack = "Monsters/Zombie/Fat/Attack";
    Text(kind, "modelname", "zombie");
    Flag(kind, "auto_face_player", true);
    Number(kind, "speed", 1.6);
    Number(kind, "health", 24);
    Number(kind, "melee_damage", 5);
    Number(kind, "height", 36.8);
    Number(kind, "radius", 17.6);
    Head(kind, 8, 0, 59.2, 6.4);
    Number(kind, "eyeoffsety", 51.2);
    return kind;
}

// A grub about 29 units tall, crawling 1.9 a tick.
MonsterKindFacts MakeMaggot() {
    MonsterKindFacts kind = Row("Maggot");
    kind.painChance = 0.95f;
    kind.painDelay = 0.5f;
    kind.hitRule.drawsPainOnEveryHit = true;
    kind.whenZero = CommonZeros();
    kind.sounds.sight = "Monsters/Maggot/Sight";
    kind.sounds.pain = "Monsters/Maggot/Pain";
    kind.sounds.death = "Monsters/Maggot/Death";
    kind.sounds.attack = "Monsters/Maggot/Melee";
    Text(kind, "modelname", "maggot");
    Flag(kind, "auto_face_player", true);
    Flag(kind, "do_sight", true);
    Number(kind, "speed", 1.92);
    Number(kind, "health", 20);
    Number(kind, "melee_damage", 1);
    Number(kind, "height", 14.4);
    Number(kind, "radius", 19.2);
    Head(kind, 9.6, 0, 19.84, 25.6);
    Number(kind, "eyeoffsety", 22.4);
    return kind;
}

// Small and quick to kill (one good hit); it bites within 80 units.
MonsterKindFacts MakeWisp() {
    MonsterKindFacts kind = Row("Wisp");
    // A hit without a damage is one point, silently; it knows no pain.
    kind.hitRule.damageRequired = false;
    kind.whenZero.radius = 16.0f;
    kind.sounds.sight = "Monsters/Wisp/Sight";
    kind.sounds.death = "Monsters/Wisp/Death";
    kind.sounds.attack = "Monsters/Wisp/Attack";
    kind.sounds.idle = "Monsters/Wisp/Idle";
    Text(kind, "modelname", "wisp");
    Number(kind, "health", 4);
    Number(kind, "radius", 19.2);
    Number(kind, "melee_range", 80);
    Number(kind, "melee_damage", 1);
    Number(kind, "height", 0);
    Number(kind, "headradius", 6.4);
    Number(kind, "headoffsety", 0);
    Number(kind, "eyeoffsety", 0);
    return kind;
}

// A soldier about 78 units tall, running 3.84 a tick between open ground
// and cover, firing bursts of two to four shots.
MonsterKindFacts MakeZguard() {
    MonsterKindFacts kind = Row("Zguard");
    kind.painChance = 0.1f;
    kind.painDelay = 0.1f;
    kind.hitRule.damageWhenMissing = 0.0f;
    kind.hitRule.drawsPainOnEveryHit = true;
    kind.whenZero = CommonZeros();
    kind.whenZero.speed = 16.0f;
    kind.sounds.sight = "Monsters/Zguard/Sight";
    kind.sounds.pain = "Monsters/Zguard/Pain";
    kind.sounds.death = "Monsters/Zguard/Death";
    kind.sounds.shoot = "Monsters/Zguard/Machinegun/Fire";
    Text(kind, "modelname", "zguard");
    Flag(kind, "auto_face_player", true);
    Number(kind, "speed", 3.84);
    Number(kind, "health", 30);
    Number(kind, "height", 32);
    Number(kind, "radius", 14.4);
    Head(kind, 6.4, 0, 72, 0);
    Number(kind, "eyeoffsety", 72);
    Text(kind, "crosshair", "zguard_ch");
    Number(kind, "damage_per_shot", 1);
    Number(kind, "num_shots_min", 2);
    Number(kind, "num_shots_max", 4);
    Number(kind, "cover_time_min", 2);
    Number(kind, "cover_time_max", 4);
    return kind;
}

// A ranged fiend about 67 units tall; its throw flies 10 units a tick, and
// fiends leave one another three seconds between throws.
MonsterKindFacts MakeFiend() {
    MonsterKindFacts kind = Row("Fiend");
    kind.painChance = 0.9f;
    kind.painDelay = 2.0f;
    kind.hitRule.damageWhenMissing = 0.0f;
    kind.hitRule.sparedInSight = true;
    kind.whenZero = CommonZeros();
    kind.sounds.sight = "Monsters/Fiend/Sight";
    kind.sounds.pain = "Monsters/Fiend/Pain";
    kind.sounds.death = "Monsters/Fiend/Death";
    kind.sounds.attack = "Monsters/Fiend/Sight";
    Text(kind, "modelname", "fiend");
    Flag(kind, "auto_face_player", true);
    Number(kind, "speed", 1.92);
    Number(kind, "health", 30);
    Number(kind, "melee_range", 48);
    Number(kind, "melee_damage", 5);
    Number(kind, "height", 35.2);
    Number(kind, "radius", 16);
    Head(kind, 7.04, 0, 60.16, 1.92);
    Number(kind, "eyeoffsety", 72);
    Number(kind, "fireball_damage", 3);
    Number(kind, "fireball_spacing_seconds", 3);
    return kind;
}

// About 74 units tall with its horns, walking 1.3 a tick.
MonsterKindFacts MakeVazireru() {
    MonsterKindFacts kind = Row("Vazireru");
    kind.painChance = 0.95f;
    kind.painDelay = 0.5f;
    // Drawn as every demon draws its pain chance; a pain flinch would be
    // replaced by the wait's idle in the same hit, so none is played.
    kind.hitRule.drawsPainOnEveryHit = true;
    kind.whenZero = CommonZeros();
    kind.sounds.sight = "Monsters/Vazireru/Sight";
    kind.sounds.death = "Monsters/Vazireru/Death";
    kind.sounds.attack = "Monsters/Vazireru/Melee";
    kind.sounds.shoot = "Monsters/Vazireru/Shoot";
    Text(kind, "modelname", "vazireru");
    Flag(kind, "auto_face_player", true);
    Number(kind, "speed", 1.28);
    Number(kind, "health", 30);
    Number(kind, "melee_damage", 1);
    Number(kind, "fireball_damage", 2);
    Number(kind, "melee_range", 48);
    Number(kind, "height", 38.4);
    Number(kind, "radius", 16);
    Head(kind, 7.04, 0, 67.2, 1.92);
    Number(kind, "eyeoffsety", 60.8);
    Number(kind, "pause_sec", 2.5);
    return kind;
}

// About 80 units tall, gliding 1.9 a tick; it calls up two at a time.
MonsterKindFacts MakeZazuvera() {
    MonsterKindFacts kind = Row("Zazuvera");
    kind.painChance = 0.05f;
    kind.painDelay = 0.5f;
    kind.hitRule.damageWhenMissing = 0.0f;
    kind.hitRule.drawsPainOnEveryHit = true;
    kind.whenZero = CommonZeros();
    kind.sounds.sight = "Monsters/Zazuvera/Sight";
    kind.sounds.pain = "Monsters/Zazuvera/Pain";
    kind.sounds.death = "Monsters/Zazuvera/Death";
    kind.sounds.attack = "Monsters/Zazuvera/Attack";
    Text(kind, "modelname", "zazuvera");
    Flag(kind, "auto_face_player", true);
    Number(kind, "health", 60);
    Number(kind, "speed", 1.92);
    Number(kind, "height", 44.8);
    Number(kind, "radius", 19.2);
    Number(kind, "melee_range", 48);
    Head(kind, 8, 0, 73.6, 1.92);
    Number(kind, "eyeoffsety", 67.2);
    Number(kind, "fireball_damage", 3);
    Number(kind, "spawn_time", 1.2);
    Number(kind, "max_children", 2);
    // The levels' Zazuveras flinch at more hits than the class alone.
    Number(kind, "pain_chance", 0.1);
    return kind;
}

// The boss of the pit, about 150 units tall, with the boss meter.
MonsterKindFacts MakeVuraZezuro() {
    MonsterKindFacts kind = Row("VuraZezuro");
    kind.painChance = 0.1f;
    kind.painDelay = 0.5f;
    kind.hitRule.damageWhenMissing = 0.0f;
    kind.hitRule.drawsPainOnEveryHit = true;
    kind.whenZero = CommonZeros();
    kind.sounds.sight = "Monsters/VuraZezuro/Sight";
    kind.sounds.pain = "Monsters/VuraZezuro/Pain";
    kind.sounds.attack = "Monsters/VuraZezuro/Melee";
    kind.sounds.shoot = "Monsters/VuraZezuro/Shoot";
    kind.sounds.step = "Monsters/VuraZezuro/Step";
    Text(kind, "modelname", "vurazezuro");
    Flag(kind, "auto_face_player", true);
    Flag(kind, "use_boss_meter", true);
    Number(kind, "health", 600);
    Number(kind, "speed", 3.84);
    Number(kind, "melee_damage", 12);
    Number(kind, "fireball_damage", 8);
    Number(kind, "height", 76.8);
    Number(kind, "radius", 41.6);
    Head(kind, 17.6, 0, 128, 9.6);
    Number(kind, "eyeoffsety", 121.6);
    Number(kind, "attack_melee_chance", 0.3);
    Number(kind, "next_stage_wait_sec", 1.5);
    Text(kind, "death_effect1", "explosion_smoke_01");
    return kind;
}

// What the demon and its boss share: about 83 units tall, rising and
// roaring when it appears, gibbed by a hard enough kill.
MonsterKindFacts Demon(const char *className) {
    MonsterKindFacts kind = Row(className);
    kind.painChance = 0.5f;
    kind.hitRule.damageWhenMissing = 0.0f;
    kind.hitRule.drawsPainOnEveryHit = true;
    kind.sounds.sight = "Monsters/Zodev/Sight";
    kind.sounds.pain = "Monsters/Zodev/Pain";
    kind.sounds.death = "Monsters/Zodev/Death";
    kind.sounds.attack = "Monsters/Zodev/Melee";
    kind.sounds.step = "Monsters/Zodev/Step/Metal";
    kind.sounds.stepOnFlesh = "Monsters/Zodev/Step/Flesh";
    Text(kind, "modelname", "zodev");
    Flag(kind, "auto_face_player", true);
    Flag(kind, "do_sight", true);
    Number(kind, "speed", 3.84);
    Number(kind, "health", 40);
    Number(kind, "melee_damage", 6);
    Number(kind, "height", 44.8);
    Number(kind, "radius", 24);
    Head(kind, 9.6, 0, 73.6, 11.2);
    Number(kind, "eyeoffsety", 70.4);
    // The levels' demons flinch at fewer hits than the class alone.
    Number(kind, "pain_chance", 0.4);
    Flag(kind, "do_gib", true);
    Number(kind, "gib_threshold", -15);
    return kind;
}

MonsterKindFacts MakeZodev() {
    MonsterKindFacts kind = Demon("Zodev");
    kind.painDelay = 0.5f;
    kind.whenZero = CommonZeros();
    return kind;
}

MonsterKindFacts MakeBossZodev() {
    MonsterKindFacts kind = Demon("BossZodev");
    kind.painDelay = 0.1f;
    kind.whenZero.speed = 8.0f;
    kind.whenZero.eye = 32.0f;
    kind.whenZero.height = 32.0f;
    kind.whenZero.radius = 64.0f;
    return kind;
}

}  // namespace

// Each class with its row; a variant by numbers alone is one more row here,
// built by the class it varies.
const MonsterKindFacts &ZombieKind() { return Made<Zombie, &MakeZombie>(); }
const MonsterKindFacts &MaggotKind() { return Made<Maggot, &MakeMaggot>(); }
const MonsterKindFacts &WispKind() { return Made<Wisp, &MakeWisp>(); }
const MonsterKindFacts &ZguardKind() { return Made<Zguard, &MakeZguard>(); }
const MonsterKindFacts &FiendKind() { return Made<Fiend, &MakeFiend>(); }
const MonsterKindFacts &VazireruKind() { return Made<Vazireru, &MakeVazireru>(); }
const MonsterKindFacts &ZazuveraKind() { return Made<Zazuvera, &MakeZazuvera>(); }
const MonsterKindFacts &VuraZezuroKind() { return Made<VuraZezuro, &MakeVuraZezuro>(); }
const MonsterKindFacts &ZodevKind() { return Made<Zodev, &MakeZodev>(); }
const MonsterKindFacts &BossZodevKind() { return Made<BossZodev, &MakeBossZodev>(); }

const std::vector<const MonsterKindFacts *> &MonsterKinds() {
    static const std::vector<const MonsterKindFacts *> kinds = {
        &ZombieKind(),   &MaggotKind(),   &WispKind(),       &ZguardKind(), &FiendKind(),
        &VazireruKind(), &ZazuveraKind(), &VuraZezuroKind(), &ZodevKind(),  &BossZodevKind(),
    };
    return kinds;
}

const MonsterKindFacts *FindMonsterKind(const std::string &className) {
    for (const MonsterKindFacts *kind : MonsterKinds())
        if (kind->className == className) return kind;
    return nullptr;
}
