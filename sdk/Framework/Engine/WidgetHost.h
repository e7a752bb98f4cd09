#pragma once

// What the widgets of a module's store tell that module: the moments a
// widget's owner acts on, in the widget's own terms. The store hands it to
// the widget kinds that need it as it makes them; a widget made without one
// tells nobody.
class WidgetHost {
public:
    // An animated text box has revealed its whole text by itself.
    virtual void OnTextRevealed() = 0;
    // A timed caption that was asked to hold what waits on it has begun to
    // fade out: that may go on now.
    virtual void OnCaptionReleased() = 0;

protected:
    ~WidgetHost() {}
};
