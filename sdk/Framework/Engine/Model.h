#pragma once
#include <string>

class Properties;
template <class Name, class T>
class ObjectManager;

// Base of the drawable model kinds, kept by name in a module's resource
// manager. This is the part the resource manager relies on; the model kinds
// add the animation, material and drawing operations.
class Model {
public:
    explicit Model(Properties &props);
    virtual ~Model();
    Model(const Model &) = delete;
    Model &operator=(const Model &) = delete;

    // The value of "name" (empty when absent); the key the store keeps it under.
    std::string name;
    // Written by the code that caches the model; read by the store's level clean-up.
    unsigned int levelTag;
    // The manager that stores the model, or null.
    ObjectManager<std::string, Model> *manager;
};
