/*
 * Carries messages from scripts to world objects through a weak handle. Each send first locks the
 * handle, then builds a payload on the stack, from the script's table if there is one, and looks
 * the name up among the object's handlers. Failures are reported through the platform when there
 * is one, and the send is dropped.
 */
#include "Game/ScriptObject.h"

#include "Game/GameObject.h"
#include "Game/ScriptUtil.h"
#include "System/SystemModulePlatform.h"
#include "xo/xoFileSystem.h"

namespace {

// A name a script gave, as a line quotes it: printable, and held to the
// name limit however long the script made it.
std::string Quoted(const std::string &name) { return vesk::PrintableText(name.data(), name.size(), 256); }

}  // namespace

ScriptObject::ScriptObject(boost::shared_ptr<GameObject> object) : mObject(object) {
    // The name is copied now because the warning for an expired object needs it after the object
    // has gone.
    if (object)
        mName = object->name;
    else if (gPlatform)
        gPlatform->DebugError("WARNING: Empty ScriptObject constructed\n");
}

boost::shared_ptr<GameObject> ScriptObject::Lock(const std::string &name) const {
    boost::shared_ptr<GameObject> object = mObject.lock();
    if (!object && gPlatform)
        gPlatform->DebugError("WARNING: ScriptObject::Message: script tried to send message '%s' to expired object '%s'\n",
                              Quoted(name).c_str(), Quoted(mName).c_str());
    return object;
}

void ScriptObject::Deliver(GameObject &object, const std::string &name, Properties &payload) {
    MessageClient<Properties>::Handler handler;
    // A registered but empty handler counts as unknown, since it cannot be called. The call goes
    // through a local, so it does not depend on the table's entry staying put.
    if (object.messageHandlers.Get(name, handler) && !handler.empty()) {
        handler(payload);
        return;
    }
    if (gPlatform) {
        gPlatform->DebugError("ERROR: MessageClient::RecvMessage: Unknown message %s\n", Quoted(name).c_str());
        gPlatform->DebugError(" ... From object %s\n", Quoted(object.name).c_str());
    }
}

void ScriptObject::Message(const std::string &name) {
    // Held for the call: the handler may release the object from its manager.
    boost::shared_ptr<GameObject> object = Lock(name);
    if (!object) return;
    Properties payload;
    Deliver(*object, name, payload);
}

void ScriptObject::Message(const std::string &name, const luabind::object &table) {
    boost::shared_ptr<GameObject> object = Lock(name);
    if (!object) return;
    // Checked after the lock, so a bad argument sent to an expired object gives only the expiry
    // warning.
    if (!ScriptUtil::IsTable(table)) {
        if (gPlatform)
            gPlatform->DebugError(
                "WARNING: ScriptObject::Message: script sent message '%s' to object '%s' with non-table argument %s\n",
                Quoted(name).c_str(), Quoted(mName).c_str(), ScriptUtil::DescribeType(table));
        return;
    }
    Properties payload;
    ScriptUtil::PropertiesFromTable(payload, table);
    Deliver(*object, name, payload);
}
