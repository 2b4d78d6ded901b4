#pragma once
// What a single-document application asks of the views on its view stack: the id it keeps a view
// under, showing, hiding and closing it, and the view commands of its menu (the moves, each
// followed by reading the record again, and a new record; the clipboard commands go to the view as
// MarkedText). The library's data view implements it; the application's tests stand in for it.
// GUI thread only.

#include "platform/core/value.h"

class StackedView {
public:
    virtual ~StackedView() = default;

    // ViewID().
    virtual host::Value viewId() = 0;
    // Show(), Hide(), and Destroy(), in which the view leaves the stack.
    virtual void showView() = 0;
    virtual void hideView() = 0;
    virtual void closeView() = 0;

    // GoTop(), GoBottom(), Goto(nRecord), Skip(nCount); ReadData().
    virtual void goTop() = 0;
    virtual void goBottom() = 0;
    virtual void goTo(const host::Value& nRecord) = 0;
    virtual void skip(const host::Value& nCount) = 0;
    virtual void readData() = 0;
    // Append(): false for a view without new records, which is then left alone.
    virtual bool appendRecord() = 0;
};
