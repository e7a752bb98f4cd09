#pragma once
#include <boost/weak_ptr.hpp>

class UIElement;

// What a widget tree does to the screen, for the game module's draw and its
// stillness: whether it covers everything drawn before it, and whether any
// of it still moves. An expired reference covers nothing and stands still.

// Whether the first quad the tree draws is a plain, unblended one over the
// whole display (the front end's backdrop).
bool CoversScreen(const boost::weak_ptr<UIElement> &ref);
// Draws the tree, and its debug outlines when asked.
void DrawIfAlive(const boost::weak_ptr<UIElement> &ref, bool withDebug);
// Whether anything in the tree still moves by itself.
bool Moves(const boost::weak_ptr<UIElement> &ref);
