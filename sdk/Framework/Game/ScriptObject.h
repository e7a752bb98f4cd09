#pragma once
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <luabind/object.hpp>
#include <string>

#include "Engine/MessageClient.h"
#include "Engine/Properties.h"

class GameObject;

// The handle on a world object that scripts hold ("__ScriptObject"). It never
// keeps its object alive; once the object has gone it only says so.
class ScriptObject : public MessageClient<Properties> {
public:
    // Keeps a weak reference and a copy of the object's name.
    explicit ScriptObject(boost::shared_ptr<GameObject> object);
    // A handle on nothing, made on purpose: no warning.
    ScriptObject() {}
    ~ScriptObject() override {}

    bool Exists() const { return !mObject.expired(); }
    // The name the object had when the handle was made.
    std::string GetName() const { return mName; }
    // Sends name with an empty payload; replies are lost.
    void Message(const std::string &name);
    // Sends name with the table's contents; a non-table sends nothing.
    void Message(const std::string &name, const luabind::object &table);

private:
    // The object while it lives; warns and gives null once it has gone.
    boost::shared_ptr<GameObject> Lock(const std::string &name) const;
    void Deliver(GameObject &object, const std::string &name, Properties &payload);

    boost::weak_ptr<GameObject> mObject;
    std::string mName;
};
