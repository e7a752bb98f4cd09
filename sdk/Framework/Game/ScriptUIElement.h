#pragma once
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <luabind/object.hpp>
#include <string>

#include "Engine/MessageClient.h"
#include "Engine/Properties.h"

class UIElement;

// The handle on a widget that scripts hold ("__ScriptUIElement"). It never
// keeps its widget alive; once the widget has gone it only says so.
class ScriptUIElement : public MessageClient<Properties> {
public:
    explicit ScriptUIElement(boost::shared_ptr<UIElement> element);
    ~ScriptUIElement() override {}

    bool Exists() const { return !mElement.expired(); }
    // Sends name with an empty payload.
    void Message(const std::string &name);
    // Sends name with the table's contents; a non-table sends nothing.
    void Message(const std::string &name, const luabind::object &table);

private:
    // The widget while it lives; warns and gives null once it has gone.
    boost::shared_ptr<UIElement> Lock(const std::string &name) const;

    boost::weak_ptr<UIElement> mElement;
    std::string mName;
};
