#pragma once
#include <string>

class Properties;
template <class Name, class T>
class ObjectManager;

// A bitmap font, kept by name in a module's resource manager. This holds what
// the store relies on; the widget layer adds the font file and its glyphs.
class UIFontElement {
public:
    explicit UIFontElement(Properties &props);
    ~UIFontElement();
    UIFontElement(const UIFontElement &) = delete;
    UIFontElement &operator=(const UIFontElement &) = delete;

    // The value of "name"; the key the store keeps it under.
    std::string name;
    // Written by the code that caches the font; read by the store's level clean-up.
    unsigned int levelTag;
    // The manager that stores the font, or null.
    ObjectManager<std::string, UIFontElement> *manager;
};
