#pragma once
// A tool bar's button (bars/vkTbButton.h) as the event-dispatch thread knows it: the thread frames
// the button while the pointer rests on it and shows its tip close to the bar. The button derives
// from this.

class ToolBarButton {
public:
    virtual ~ToolBarButton() = default;
    // Whether the button takes the hover frame now (a button switched on keeps its own frame).
    virtual bool takesHoverFrame() = 0;
    // Whether the hover frame shows.
    virtual bool hoverFramed() const = 0;
    virtual void paintHoverFrame() = 0;
    virtual void removeHoverFrame() = 0;
};
