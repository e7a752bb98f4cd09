#pragma once
#include <boost/shared_ptr.hpp>
#include <functional>
#include <string>

#include "Engine/Factory.h"
#include "Engine/Properties.h"
#include "Engine/UtilMap.h"

// Lines through the platform's outputs; out of line to keep this header lean.
void ObjectManagerReportNullRelease();
void ObjectManagerReportNotManaged(const void *object);
void ObjectManagerReportMissing(const void *object);

// A factory together with the live objects it made, one per name. A managed
// class T has public fields `name` (std::string, fixed while stored) and
// `manager` (ObjectManager<std::string, T>*, this manager while stored).
template <class Name, class T>
class ObjectManager {
public:
    typedef boost::shared_ptr<T> Ptr;
    typedef UtilMap<Name, Ptr> ObjectMap;
    // A creator may be bound to what its kind is handed as it is made.
    typedef Factory<Name, Ptr, Properties, DefaultFactoryError, std::function<Ptr(Properties &)> > ObjectFactory;

    ObjectManager() {}
    virtual ~ObjectManager() {}
    ObjectManager(const ObjectManager &) = delete;
    ObjectManager &operator=(const ObjectManager &) = delete;

    // Makes an object of a registered class and stores it under its own name.
    // Empty when the class is unknown, the creator made nothing, or the name
    // is taken (the new object is then dropped). While the table is locked
    // the object is returned but not stored.
    Ptr Instance(const Name &className, Properties &props) {
        Ptr object = factory.Instance(className, props);
        if (!object) return object;
        typename ObjectMap::iterator where;
        if (objects.Find(Hash(object->name), where)) return Ptr();
        objects.Set(object->name, object);
        object->manager = this;
        return object;
    }

    // The stored object of that name, or empty.
    Ptr Get(const Name &name) const {
        Ptr object;
        objects.Get(name, object);
        return object;
    }

    // Takes object by value so it outlives the table's reference until we return.
    bool Release(Ptr object) {
        if (!object) {
            ObjectManagerReportNullRelease();
            return false;
        }
        if (object->manager != this) {
            ObjectManagerReportNotManaged(object.get());
            return false;
        }
        typename ObjectMap::iterator where;
        // Only this very object's entry is removed, never a namesake stored
        // after it while it was left out of a locked table.
        if (objects.locked || !objects.Find(Hash(object->name), where) || where->second != object) {
            ObjectManagerReportMissing(object.get());
            return false;
        }
        objects.pairs.erase(where);
        object->manager = nullptr;
        return true;
    }

    // Field order matters: the factory goes first, then the objects.
    ObjectMap objects;
    ObjectFactory factory;
};
