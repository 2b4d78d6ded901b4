/*
 * Builds and shows the box for a file that could not be used. An error code becomes a sentence in
 * the current language, and the box text joins a table message, the file name and that sentence.
 * The caller links the two steps: AFILEWRITE passes the last file error through fileRefusalReason
 * and hands the result to tellFileFailure, while AFILEREAD gives no reason. The language and the
 * table texts belong to messages.cpp and are read anew on each call.
 */
#include "library/base/file_messages.h"

#include <cerrno>

#include "library/base/messages.h"
#include "platform/core/literal.h"
#include "platform/sys/files.h"
#include "platform/sys/folder_trust.h"
#include "platform/sys/message_box.h"

std::string fileRefusalReason(int osCode) {
    const bool german = isGermanLanguage();
    // System error numbers serve here as signs for the program's own refusals, so their sentences
    // differ from the usual system texts. The two host::files codes share the switch with them and
    // must therefore differ from every errno value listed, or it does not compile.
    switch (osCode) {
        case ELOOP:
            // Adjacent literals join into one, and the _cp suffix on the last piece covers the
            // whole of it, so a further German piece needs no suffix of its own.
            return german ? "An ihrer Stelle steht eine Verknüpfung, die ein anderer Benutzer angelegt "
                            "haben kann; das Programm folgt ihr nicht."_cp
                          : "A link stands in its place that someone else may have laid; the program "
                            "does not follow it.";
        case EMLINK:
            return german ? "Die Datei hat mehrere Namen (harte Verknüpfungen) und kann die Datei eines "
                            "anderen Benutzers sein."_cp
                          : "The file has more than one name (hard links) and may be another user's file.";
        case ESTALE:
            // This case concerns the time between reading and writing: the name now leads to
            // another file than the one read before.
            return german ? "Unter diesem Namen steht nicht mehr die Datei, die das Programm gelesen hat; "
                            "sie wird nicht überschrieben."_cp
                          : "The file at this name is no longer the one the program read; it is not "
                            "overwritten.";
        case ENOLINK:
            return german ? "Die Datei wird über eine Verknüpfung erreicht, auf deren Weg ein Ordner liegt, den "
                            "ein anderer Benutzer umbenennen oder ersetzen kann; das Programm folgt ihr nicht."_cp
                          : "The file is reached through a link whose way passes a folder another user may rename "
                            "or replace; the program does not follow it.";
        case ENOEXEC:
            return german ? "Die Datei ist als Programm markiert (ausführbar oder mit den Rechten ihres "
                            "Besitzers laufend); eine Einstellungsdatei ist kein Programm, und das Programm "
                            "liest und beschreibt sie nicht."_cp
                          : "The file is marked as a program (executable, or running with its owner's "
                            "rights); a settings file is no program, and the program neither reads nor "
                            "writes it.";
        case EILSEQ:
            return german ? "Die Datei enthält Steuerzeichen, die in keiner Einstellungsdatei stehen (wie "
                            "eine Tabelle, ein Index oder ein Protokoll); das Programm liest und beschreibt "
                            "sie nicht."_cp
                          : "The file holds control characters no settings file holds (as a table, an index or "
                            "a log does); the program neither reads nor writes it.";
        case host::files::kTakenAway:
            return german ? "Die neue Datei ist, bevor sie an ihren Platz kam, von einem anderen Benutzer "
                            "entfernt oder ersetzt worden; was geschrieben werden sollte, steht nicht in der "
                            "Datei."_cp
                          : "The new file was removed or replaced by someone else before it took its place; "
                            "what was to be written is not in the file.";
        case host::files::kLaidByAnother:
            return german ? "Die Datei liegt in einem Ordner, den ein anderer Benutzer ändern kann, und kann "
                            "von ihm dorthin gelegt worden sein: sie gehört nicht dem Besitzer des Ordners. "
                            "Das Programm liest und beschreibt sie nicht."_cp
                          : "The file lies in a folder another user may change, and may have been put there "
                            "by them: it does not belong to the folder's owner. The program neither reads nor "
                            "writes it.";
        default:
            // An ordinary system error such as ENOENT ends here; the empty text makes
            // tellFileFailure leave out the second line.
            return {};
    }
}

void tellFileFailure(int message, std::string_view name, std::string_view reason) {
    // The message number must belong to a text, not to a caption list such as ids 23 to 35 hold at
    // the start. In language 1 with the built-in texts, message 12 and the name A.TXT give "Can
    // not find file! <A.TXT>".
    std::string text = GETRESMSG(message).text() + " <" + std::string(name) + ">";
    if (!reason.empty())
        text += "\n" + std::string(reason);
    host::messageBox(text, GETRESMSG(13).text());
}
