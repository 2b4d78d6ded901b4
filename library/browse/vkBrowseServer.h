#pragma once
// The navigation object of a data browse: an object of the application that owns a work area and
// moves through it on the browse's behalf. The library has no class of its own for it; an
// application object either implements this interface or answers the same messages by name
// (Skip, Goto, GoTop, GoBottom, Recno, OrdKeyNo, LastRec, EOF, BOF, Append, dbSelect), which
// browseServerOf wraps. GUI thread only.

#include <memory>

#include "platform/core/value.h"

class vkBrowseServer {
public:
    virtual ~vkBrowseServer() = default;
    // Moves n records; Skip(0) reads the current record again.
    virtual void Skip(long n) = 0;
    virtual void Goto(long nRecno) = 0;
    virtual void GoTop() = 0;
    virtual void GoBottom() = 0;
    // The current record; the record count plus 1 on the end position.
    virtual long Recno() = 0;
    // The current record's position in the object's order, from 1.
    virtual long OrdKeyNo() = 0;
    virtual long LastRec() = 0;
    // EOF and BOF of the messages (the C library takes the name EOF).
    virtual bool Eof() = 0;
    virtual bool Bof() = 0;
    virtual void Append() = 0;
    virtual int dbSelect() = 0;
};

// The server behind an object: the object itself when it implements vkBrowseServer, else an adapter
// that sends the messages by name (nothing when the object answers neither). The adapter holds the
// object strongly, as the browse's oServer does.
std::shared_ptr<vkBrowseServer> browseServerOf(const host::ObjectRef& object);
