#pragma once
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

class Properties;
class Material;
class Model;
class Texture;
class UIElement;
class UIFontElement;

// Creators registered in the factories: each builds a T from the bag and
// hands it out owned by a shared pointer of its kind's base class.
// One block holds the object and its count, so the count that every tick
// takes and gives back lies beside the object instead of a block of its own.
template <class Base, class T>
boost::shared_ptr<Base> NewFromProperties(Properties &props) {
    return boost::make_shared<T>(props);
}

template <class T>
boost::shared_ptr<Material> NewMaterial(Properties &props) {
    return NewFromProperties<Material, T>(props);
}

template <class T>
boost::shared_ptr<Model> NewModel(Properties &props) {
    return NewFromProperties<Model, T>(props);
}

template <class T>
boost::shared_ptr<Texture> NewTexture(Properties &props) {
    return NewFromProperties<Texture, T>(props);
}

template <class T>
boost::shared_ptr<UIElement> NewUIElement(Properties &props) {
    return NewFromProperties<UIElement, T>(props);
}

template <class T>
boost::shared_ptr<UIFontElement> NewUIFont(Properties &props) {
    return NewFromProperties<UIFontElement, T>(props);
}
