/*
 * Carries messages from scripts to widgets through a weak handle. A send locks the widget, fills a
 * local payload, empty or from the script's table, and passes both to the widget's own
 * RecvMessage. An expired widget or a non-table argument ends the send with a log line.
 */
#include "Game/ScriptUIElement.h"

#include "Engine/UIElement.h"
#include "Game/ScriptUtil.h"
#include "Util/Log.h"

ScriptUIElement::ScriptUIElement(boost::shared_ptr<UIElement> element) : mElement(element) {
    // Copied while the widget is at hand, so that later warnings can still name it.
    if (element)
        mName = element->name;
    else
        Log(kLogError, "WARNING: Empty ScriptUIElement constructed\n");
}

boost::shared_ptr<UIElement> ScriptUIElement::Lock(const std::string &name) const {
    boost::shared_ptr<UIElement> element = mElement.lock();
    if (!element)
        Log(kLogError, "WARNING: ScriptUIElement::Message: script tried to send message '%s' to expired object '%s'\n",
            name.c_str(), mName.c_str());
    return element;
}

void ScriptUIElement::Message(const std::string &name) {
    // Held for the call, so a handler cannot destroy its own widget mid-message.
    boost::shared_ptr<UIElement> element = Lock(name);
    if (!element) return;
    Properties payload;
    element->RecvMessage(name, payload);
}

void ScriptUIElement::Message(const std::string &name, const luabind::object &table) {
    boost::shared_ptr<UIElement> element = Lock(name);
    if (!element) return;
    // Tested before any payload is built, so the widget receives no message at all, not an empty
    // one.
    if (!ScriptUtil::IsTable(table)) {
        Log(kLogError,
            "WARNING: ScriptUIElement::Message: script sent message '%s' to object '%s' with non-table argument %s\n",
            name.c_str(), mName.c_str(), ScriptUtil::DescribeType(table));
        return;
    }
    Properties payload;
    ScriptUtil::PropertiesFromTable(payload, table);
    element->RecvMessage(name, payload);
}
