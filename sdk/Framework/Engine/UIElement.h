#pragma once
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

class Properties;
struct SystemEventData;
template <class Name, class T>
class ObjectManager;

// Base of every widget, kept by name in a module's resource manager. This
// holds what the store and the widget kinds' creators rely on: the name, the
// level tag, the manager and the widget's virtual operations; the widget
// layer fills in layout, drawing and touches.
class UIElement {
public:
    explicit UIElement(Properties &props);
    virtual ~UIElement();
    UIElement(const UIElement &) = delete;
    UIElement &operator=(const UIElement &) = delete;

    virtual void DoOnSuccessfulEvent(SystemEventData &data) {}
    // Called once by the resource manager right after it made the widget,
    // with the bag it was made from.
    virtual void Initialize(Properties &props) {}
    // False when child is already a child.
    virtual bool AddChild(boost::shared_ptr<UIElement> child);
    // True when child was a child.
    virtual bool RemoveChild(boost::shared_ptr<UIElement> child);
    virtual void Tick() {}
    virtual void Draw() {}
    virtual void DrawDebug() {}

    // The value of "name"; the key the store keeps it under.
    std::string name;
    // Written by the code that caches the widget; read by the store's level clean-up.
    unsigned int levelTag;
    // The manager that stores the widget, or null.
    ObjectManager<std::string, UIElement> *manager;
    std::vector<boost::shared_ptr<UIElement> > children;
};
