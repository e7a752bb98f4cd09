#pragma once
#include <boost/pointer_cast.hpp>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "code/game/hooks/PlayerDeathHooks.h"
#include "code/game/player/PlayerKit.h"

namespace playertest {

// The game module as a hurt player sees it: the events the player raises
// and the module's answers to a death, a failed challenge and god mode (the
// world's), noted in the order they are asked for.
class DeathGame : public PlayerGame, public PlayerDeathHooks {
public:
    DeathGame() {
        AddEvent("PlayerTookDamage");
        AddEvent("PlayerWasConstricted");
    }
    void OnPlayerDied() override { calls.push_back("OnPlayerDied"); }
    // As the game module does: the player fails the challenge.
    void RestartChallengeEarly() override {
        calls.push_back("RestartChallengeEarly");
        if (boost::shared_ptr<Player> failing = boost::dynamic_pointer_cast<Player>(player.lock()))
            failing->FailChallenge();
    }
    void KillEnemiesCheat() override { calls.push_back("KillEnemiesCheat"); }
    bool IsLevelOver() const override { return levelOver; }
    Lines calls;
    bool levelOver = false;
};

// A widget that notes every message the player sends it, with its text or
// time: "SetText:WARNING_DODGE", "FadeIn:0.1".
class MessageLogWidget : public UIElement {
public:
    explicit MessageLogWidget(Properties &props) : UIElement(props) {
        HandleMessage("SetText", fastdelegate::MakeDelegate(this, &MessageLogWidget::OnSetText));
        HandleMessage("Print", fastdelegate::MakeDelegate(this, &MessageLogWidget::OnPrint));
        HandleMessage("FadeIn", fastdelegate::MakeDelegate(this, &MessageLogWidget::OnFadeIn));
        HandleMessage("FadeOut", fastdelegate::MakeDelegate(this, &MessageLogWidget::OnFadeOut));
    }
    void OnSetText(Properties &p) { NoteText("SetText", p); }
    void OnPrint(Properties &p) { NoteText("Print", p); }
    void OnFadeIn(Properties &p) {
        NoteTime("FadeIn", p);
        MSG_FadeIn(p);
    }
    void OnFadeOut(Properties &p) {
        NoteTime("FadeOut", p);
        MSG_FadeOut(p);
    }
    void NoteText(const char *message, Properties &p) {
        std::string text = "<none>";
        p.Get<std::string>("text", text);
        log.push_back(std::string(message) + ":" + text);
    }
    void NoteTime(const char *message, Properties &p) {
        float time = -1.0f;
        p.Get<float>("time", time);
        char line[64];
        snprintf(line, sizeof line, "%s:%g", message, double(time));
        log.push_back(line);
    }
    Lines log;
};

// A world object that keeps the damage it is sent.
class DamageSink : public GameObject {
public:
    explicit DamageSink(Properties &props) : GameObject(props) {
        HandleMessage("TakeDamage", fastdelegate::MakeDelegate(this, &DamageSink::OnTakeDamage));
    }
    void OnFrameTick() override {}
    // With health given (0 and above) it stands for a monster.
    bool HasHealth() const override { return health >= 0; }
    int GetHealth() const override { return health; }
    void OnTakeDamage(Properties &payload) {
        float damage = -1.0f;
        payload.Get<float>("damage", damage);
        received.push_back(damage);
        if (onHit) onHit();
    }
    std::vector<float> received;
    // Asked as each hit arrives, for what stands at that moment.
    std::function<void()> onHit;
    int health = -1;
};

// Keeps the payload of every game event it listens to.
class PayloadLog : public EventClient<Properties> {
public:
    void Keep(Properties &payload) { payloads.push_back(payload); }
    std::vector<Properties> payloads;
};

// The player test with the death-aware game double, a recording widget
// kind and the damage sink.
class PlayerDamageTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // The old double must go first: each restores the one it replaced.
        game.reset();
        hooks = new DeathGame;
        game.reset(hooks);
        RegisterWorldObjects(game->objects.factory);
        RegisterPlayerObjects(game->objects.factory);
        game->objects.factory.Register("DamageSink", &NewFromProperties<GameObject, DamageSink>);
        // The rail camera asks the double it was made with.
        client.reset(new TolvaneClient(0, game.get()));
        game->client = client.get();
        game->script = script.get();
        module->resources.widgets.factory.Register("MessageLogWidget", &NewUIElement<MessageLogWidget>);
        tookDamage.Subscribe(game.get(), "PlayerTookDamage", fastdelegate::MakeDelegate(&tookDamage, &PayloadLog::Keep));
        constricted.Subscribe(game.get(), "PlayerWasConstricted",
                              fastdelegate::MakeDelegate(&constricted, &PayloadLog::Keep));
    }

    boost::shared_ptr<MessageLogWidget> MakeLogWidget(const std::string &widgetName) {
        Properties p;
        p.Set("classname", "MessageLogWidget");
        p.Set("name", widgetName);
        boost::shared_ptr<UIElement> widget;
        module->resources.CreateResource(widget, p);
        return boost::dynamic_pointer_cast<MessageLogWidget>(widget);
    }

    boost::shared_ptr<DamageSink> SpawnSink(const std::string &sinkName) {
        Properties p;
        p.Set("classname", "DamageSink");
        p.Set("name", sinkName);
        return boost::dynamic_pointer_cast<DamageSink>(game->objects.Instance(p));
    }

    // A "TakeDamage" as a monster sends it; the payload comes back with the reply.
    static Properties Hit(Player &player, float damage) {
        Properties payload;
        payload.Set("damage", damage);
        player.RecvMessage("TakeDamage", payload);
        return payload;
    }

    DeathGame *hooks = nullptr;
    PayloadLog tookDamage;
    PayloadLog constricted;
};

}  // namespace playertest
