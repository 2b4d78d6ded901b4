#pragma once
// A file name and its parts: drive, directory, name and extension. Touches no file.
//
// Both "\" and "/" separate directories, so names written for Windows ("C:\DATA\LISTE.TXT") and
// Linux paths ("/srv/data/liste.txt") split alike. A name beginning with two separators is a network
// name: its drive part is the separators and the server ("\\SERVER"), its directory part the rest up
// to the last separator ("\SHARE\DIR\").

#include <string>

#include "platform/core/object.h"
#include "platform/core/value.h"

class vkBaseFile : public host::Object {
public:
    // Runs Init.
    explicit vkBaseFile(const host::Value& cName = {});

    const host::Class& classObject() const override;

    // The name becomes cName when it is a text, else "".
    vkBaseFile& Init(const host::Value& cName = {});
    // Takes cName as the new name when it is a text; creates no file.
    vkBaseFile& Create(const host::Value& cName = {});
    // Answers the name held before the call; a non-empty cName (in the runtime's sense: not blanks,
    // 0 or false) becomes the new name.
    std::string File(const host::Value& cName = {});

    // "LISTE.TXT" of "C:\DATA\LISTE.TXT": the text after the last separator.
    std::string FileName() const;
    // "LISTE": the file name before its last point.
    std::string Name() const;
    // "TXT": the file name after its last point; "" when the file name has none.
    std::string Extension() const;
    // "\DATA\": the directory part with its separators, without the drive.
    std::string Path() const;
    // "C:": up to and including the first colon.
    std::string Drive() const;

protected:
    std::string cFile;
};

// The class object of vkBaseFile, made on the first call.
const host::Class& VKBASEFILE();
