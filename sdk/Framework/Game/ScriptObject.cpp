#include "Game/ScriptObject.h"

#include "Game/GameObject.h"
#include "Game/ScriptUtil.h"
#include "System/SystemModulePlatform.h"
#include "xo/xoFileSystem.h"

ScriptObject::ScriptObject(boost::shared_ptr<GameObject> object) : mObject(object) {
    if (object)
        mName = object->name;
    else if (gPlatform)
        gPlatform->DebugError("WARNING: Empty ScriptObject constructed\n");
}

boost::shared_ptr<GameObject> ScriptObject::Lock(const std::string &name) const {
    boost::shared_ptr<GameObject> object = mObject.lock();
    if (!object && gPlatform)
        gPlatform->DebugError("WARNING: ScriptObject::Message: script tried to send message '%s' to expired object '%s'\n",
                              name.c_str(), mName.c_str());
    return object;
}

void ScriptObject::Deliver(GameObject &object, const std::string &name, Properties &payload) {
    MessageClient<Properties>::Handler handler;
    if (object.messageHandlers.Get(name, handler) && !handler.empty()) {
        handler(payload);
        return;
    }
    if (gPlatform) {
        gPlatform->DebugError("ERROR: MessageClient::RecvMessage: Unknown message %s\n", vesk::PrintableText(name.data(), name.size(), 256).c_str());
        gPlatform->DebugError(" ... From object %s\n", vesk::PrintableText(object.name.data(), object.name.size(), 256).c_str());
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
    if (!ScriptUtil::IsTable(table)) {
        if (gPlatform)
            gPlatform->DebugError(
                "WARNING: ScriptObject::Message: script sent message '%s' to object '%s' with non-table argument %s\n",
                name.c_str(), mName.c_str(), ScriptUtil::DescribeType(table));
        return;
    }
    Properties payload;
    ScriptUtil::PropertiesFromTable(payload, table);
    Deliver(*object, name, payload);
}
