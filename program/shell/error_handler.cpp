#include "program/shell/error_handler.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <iostream>

#include "library/data/table_open.h"
#include "platform/core/cp850.h"
#include "platform/core/literal.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/db/file_access.h"
#include "platform/gui/message_box_window.h"
#include "program/services/tables.h"

namespace vorovoz {

namespace {

// Who runs the program: the one whose permission is missing, which whoever keeps the data directory
// needs to know.
std::string userName() {
    const passwd* user = ::getpwuid(::geteuid());
    return user && user->pw_name ? host::cp850::fromUtf8(user->pw_name) : std::to_string(::geteuid());
}

// Why the system refused, as a user can read it.
std::string systemReason(int osCode) {
    switch (osCode) {
        case ENOENT:
            return "nicht vorhanden";
        case EACCES:
        case EPERM:
            return "keine Berechtigung für den Benutzer "_cp + userName();
        case ESTALE:
            // The engine tells a file renamed over the name and one written over in place alike.
            return "ein anderes Programm hat sie während der Arbeit ersetzt oder in sie geschrieben"_cp;
        case EROFS:
            return "der Datenträger ist schreibgeschützt"_cp;
        case ELOOP:
            return "an ihrer Stelle steht eine Verknüpfung, der das Programm nicht folgt"_cp;
        case EMLINK:
            return "sie hat mehrere Namen (harte Verknüpfungen) und kann die Datei eines anderen Benutzers "
                   "sein"_cp;
        case ENOSPC:
        case EDQUOT:
            return "kein Platz mehr auf dem Datenträger"_cp;
        case EIO:
            return "Lesefehler des Datenträgers"_cp;
        default:
            return "Systemfehler " + std::to_string(osCode);
    }
}

// Another user's file at the name of a table's log, which this station may not open or replace:
// whose it is and its rights, in the box's words ("des Benutzers bernd (Rechte rw-------)"), so that
// the user knows whom to ask; "" for any other error. Looked at, not opened.
std::string laidAtLogName(const host::Error& error) {
    std::string name = error.fileName;
    for (char& c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    struct stat st {};
    // Refused for want of a permission, or as a link, a folder or a pipe nothing is written through.
    bool denied = error.osCode == EACCES || error.osCode == EPERM;
    bool noFile = error.genCode == host::gen::kCorruption &&
                  (error.osCode == ELOOP || error.osCode == EISDIR || error.osCode == EINVAL);
    if (!name.ends_with("-log") || !(denied || noFile) || ::lstat(error.fileName.c_str(), &st) != 0 ||
        st.st_uid == ::geteuid() || (noFile && S_ISREG(st.st_mode)))
        return {};
    const passwd* owner = ::getpwuid(st.st_uid);
    std::string who = owner && owner->pw_name ? host::cp850::fromUtf8(owner->pw_name) : std::to_string(st.st_uid);
    return "des Benutzers " + who + " (Rechte " + host::db::modeText(st.st_mode) + ")";
}

// Whether this user may take away the file at path: its folder lets them write and search in it (the
// kernel judges, an access list included) and, where the folder keeps its files to their owners (the
// sticky bit), they own the folder or the file. Looked at, nothing opened.
bool userMayRemove(const std::string& path) {
    size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat dir {};
    struct stat file {};
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0 || ::stat(folder.c_str(), &dir) != 0 ||
        ::lstat(path.c_str(), &file) != 0)
        return false;
    const uid_t me = ::geteuid();
    return !(dir.st_mode & S_ISVTX) || me == 0 || dir.st_uid == me || file.st_uid == me;
}

// "1 Änderung", "3 Änderungen": a number with its noun.
std::string counted(uint32_t n, const std::string& one, const std::string& many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

bool isIndex(const std::string& file) {
    std::string name = file;
    for (char& c : name)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return name.ends_with(".NTX");
}

// An index the engine refuses with the damage code and ESTALE: it does not hold what another program
// wrote into its table (records written, appended or moved without it, found at the open or by a
// seek), or another file was put at its name. Nothing of it is damaged; built again from its table
// it is right.
bool outOfStep(const host::Error& error) {
    return error.genCode == host::gen::kCorruption && error.osCode == ESTALE && isIndex(error.fileName);
}

std::string fileNameOf(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name of the table's log, as the data directory shows it: the table's file name and "-log".
std::string logNameOf(const std::string& table) {
    return fileNameOf(table) + "-log";
}

// The file name of the program's table the index belongs to ("LIEF.DBF" for ".../LIEF1.NTX"); ""
// for an index the program does not know.
std::string tableOfIndex(const std::string& index) {
    const TableDefinition* table = indexTable(fileNameOf(index));
    return table ? table->file : std::string();
}

// What became of what the user did when the engine could not tell the record at the window's number
// for the one read (records another program moved, or its indexes built again): only a save has a
// change of the user's to keep from the table; a copy, a printout, a comparison or a letter of the
// record shown only reads it, and the user changed nothing.
std::string movedWhatBecameOf(const FileOperation* operation) {
    if (!operation)
        return " Es wurde nichts geschrieben, auch nicht in einen anderen Satz."_cp;
    switch (operation->kind()) {
        case FileOperation::Kind::save:
            return " Ihre Änderung wurde nicht gesichert, auch nicht in einen anderen Satz."_cp;
        case FileOperation::Kind::remove:
            return " Es wurde nichts gelöscht, auch kein anderer Satz."_cp;
        case FileOperation::Kind::change:
            return " Es wurde nichts geändert, auch kein anderer Satz."_cp;
        case FileOperation::Kind::look:
            break;
    }
    return " Es wurde nichts ausgegeben, und in die Tabelle wurde nichts geschrieben."_cp;
}

// Why the engine cannot tell that the record at a window's number is still the one it read, as far
// as the program can tell it, nothing false in any case: nothing was written, and the table is as
// the other program left it. With indexes refused (count) they no longer file the table as it is:
// another program moved records without them (a pack), or changed a record's key. With none refused
// they file the table as it is now: built again since the read (by another station, as they no
// longer fitted the table), where records moved and keys changed alike leave the number's record
// unknown, or fitting, with another record of the keys read, which may have been moved there. The
// engine tells those two apart only in its description.
std::string movedUnderIndexes(const host::Error& error) {
    if (error.count > 0)
        return "Ein anderes Programm hat die Tabelle während der Arbeit geändert, ohne ihre Indexdateien "
               "nachzuführen: sie führen ihre Sätze nicht mehr so, wie sie in der Tabelle stehen (etwa "
               "nach einem Packen, das Sätze verschoben hat, oder nachdem ein Schlüssel geändert "
               "wurde)."_cp;
    if (error.description.starts_with("the table's indexes were built again"))
        return "Seit das Fenster den Satz gelesen hat, wurden die Indexdateien der Tabelle neu "
               "aufgebaut, weil sie nicht mehr zu ihr passten (etwa nachdem ein anderes Programm Sätze "
               "verschoben oder einen Schlüssel geändert hatte): ob unter seiner Nummer noch derselbe "
               "Satz steht, lässt sich nicht sagen."_cp;
    if (error.description.starts_with("another program wrote the table, and the record at the number read"))
        return "Seit das Fenster den Satz gelesen hat, hat ein anderes Programm die Tabelle geschrieben, "
               "und ein anderer Satz hat dieselben Schlüssel: ob unter seiner Nummer noch derselbe Satz "
               "steht oder jener dorthin verschoben wurde (etwa beim Packen oder Sortieren), lässt sich "
               "nicht sagen."_cp;
    return "Seit das Fenster den Satz gelesen hat, wurde die Tabelle außerhalb dieser Station geändert: "
           "ob unter seiner Nummer noch derselbe Satz steht, lässt sich nicht sagen."_cp;
}

// What failed, in plain words by the runtime's generic code. The engine's own description is
// technical detail for the error stream.
std::string plainReason(const host::Error& error, const FileOperation* operation) {
    bool directory = error.fileName.ends_with('/') || error.fileName.ends_with('\\');
    std::string reason = directory ? "Das Datenverzeichnis kann nicht benutzt werden" : [&] {
        switch (error.genCode) {
            case host::gen::kCorruption:
                return "Die Datei ist beschädigt"_cp;
            case host::gen::kCreate:
                return std::string("Die Datei kann nicht angelegt werden");
            case host::gen::kOpen:
                return std::string("Die Datei kann nicht geöffnet werden"_cp);
            case host::gen::kRead:
                return std::string("Die Datei kann nicht gelesen werden");
            case host::gen::kWrite:
            case host::gen::kReadOnly:
                return std::string("In die Datei kann nicht geschrieben werden");
            case host::gen::kSharing:
                // Anyone who may read the file may hold its locks with a tool of their own, not only
                // a station of the program.
                return std::string("Die Datei wird von einer anderen Station oder einem anderen Programm "
                                   "benutzt");
            case host::gen::kFull:
                return std::string("Die Datei hat die größte Länge erreicht, die ihr Format erlaubt"_cp);
            default:
                return std::string("Beim Zugriff auf die Daten ist ein Fehler aufgetreten");
        }
    }();
    // Nothing of the table is damaged: another program wrote it after changes its log holds, which
    // it lacks in part, and the log is kept for whichever way the user takes. The last of them may
    // be one its station never finished (it was killed meanwhile): no user was told it was saved.
    if (error.genCode == host::gen::kWrittenAfterLog)
        return "Die Tabelle wurde von einem anderen Programm geschrieben, nachdem "_cp +
               counted(error.count, "Änderung"_cp, "Änderungen"_cp) +
               (error.count == 1 ? " in ihrem Protokoll stand" : " in ihrem Protokoll standen") +
               ", und ihr fehlt ein Teil davon. Es wurde nichts geschrieben."_cp;
    if (error.genCode == host::gen::kMovedUnderIndexes)
        return movedUnderIndexes(error) + movedWhatBecameOf(operation);
    if (directory && error.osCode == ENOENT)
        return "Das Datenverzeichnis ist nicht vorhanden.";
    if (directory && error.osCode == EROFS)
        return "Das Datenverzeichnis ist schreibgeschützt: es liegt auf einem nur lesbaren Datenträger."_cp;
    if (directory && (error.osCode == EACCES || error.osCode == EPERM))
        return "Das Datenverzeichnis ist schreibgeschützt: es fehlt die Schreibberechtigung."_cp;
    if (std::string laid = laidAtLogName(error); !laid.empty())
        return "An der Stelle des Protokolls der Tabelle steht eine Datei " + laid +
               ", die das Programm nicht öffnen oder ersetzen darf. Nichts darin wird übernommen, und keine "
               "Änderung der Tabelle wird geschrieben, solange sie dort steht."_cp;
    // A file the engine refuses to write (a link, a second name, one a log's owner could not have
    // written) is not damaged; no permission of the user running the program is missing either.
    bool refused = error.genCode == host::gen::kCorruption &&
                   (error.osCode == ELOOP || error.osCode == EMLINK || error.osCode == EPERM);
    if (refused && error.osCode == EPERM)
        return "Die Datei wird nicht beschrieben: das Protokoll einer anderen Station würde in sie "
               "schreiben, und nicht jeder, der das Protokoll schreiben darf, darf diese Datei "
               "schreiben."_cp;
    if (refused)
        return "Die Datei wird nicht beschrieben: " + systemReason(error.osCode) + ".";
    // What was written is, as a rule, the table, and the index is only behind it; the engine refuses
    // an index another program put in its place, or an older copy of it, the same way.
    if (outOfStep(error)) {
        std::string table = tableOfIndex(error.fileName);
        return "Die Indexdatei "_cp + fileNameOf(error.fileName) + " passt nicht mehr zu ihrer Tabelle" +
               (table.empty() ? std::string() : " " + table) +
               ": ein anderes Programm hat die Tabelle geschrieben oder ersetzt, oder die Indexdatei "
               "ersetzt. Beschädigt ist nichts."_cp;
    }
    // Another program put another file at the name, or wrote into an index since the table's
    // changes, which it lacks now: the engine refuses the file for what it knows of it, no damage.
    if (error.genCode == host::gen::kCorruption && error.osCode == ESTALE)
        return "Die Datei wird nicht benutzt: " + systemReason(error.osCode) + ".";
    bool withSystemReason = error.osCode != 0 && error.genCode != host::gen::kSharing;
    return reason + (withSystemReason ? ": " + systemReason(error.osCode) : std::string()) + ".";
}

}  // namespace

bool endsTheProgram(const host::Error& error) {
    // Without its data directory the program has nothing to work on.
    if (error.fileName.ends_with('/') || error.fileName.ends_with('\\'))
        return true;
    switch (error.genCode) {
        case host::gen::kCreate:
        case host::gen::kOpen:
        case host::gen::kClose:
        case host::gen::kRead:
        case host::gen::kWrite:
        case host::gen::kUnsupported:
        case host::gen::kCorruption:
        case host::gen::kUnlocked:
        case host::gen::kReadOnly:
        case host::gen::kAppendLock:
        case host::gen::kSharing:
        case host::gen::kFull:
        case host::gen::kWrittenAfterLog:
        case host::gen::kForeignChangeReplaced:
        case host::gen::kMovedUnderIndexes:
            return false;
        default:
            // A value of the wrong type, an unknown alias, an index key the engine cannot compute:
            // a fault of the program itself, which must not go on writing with it.
            return true;
    }
}

namespace {

// The name the holding process gave itself, as the engine says it (in quotes, a character that is
// no printable one, a quote or a backslash as a backslash sequence), and a ";", which begins a new
// line of the box, so too: whatever a process calls itself, it reads as a name, never as the box's
// own words.
std::string programName(const std::string& program) {
    std::string words;
    for (char c : host::db::quotedName(program))
        words += c == ';' ? std::string("\\x3b") : std::string(1, c);
    return words;
}

// Who holds the file, in the words of the box: "das Programm "vorovoz" (Prozess 4711) des
// Benutzers anna".
std::string holderWords(const StationHolder& holder) {
    std::string words = holder.program.empty()
                            ? "der Prozess " + std::to_string(holder.pid)
                            : "das Programm " + programName(holder.program) + " (Prozess " +
                                  std::to_string(holder.pid) + ")";
    if (!holder.user.empty())
        words += " des Benutzers " + host::cp850::fromUtf8(holder.user);
    return words;
}

// What became of the operation, and what the user can do, for an error the program goes on after.
std::string whatToDo(const host::Error& error, const std::optional<StationHolder>& holder,
                     const FileOperation* operation) {
    if (error.genCode == host::gen::kSharing && holder) {
        std::string user = host::cp850::fromUtf8(holder->user);
        // A stopped program answers nobody: only its user can let it run on or end it.
        if (holder->stopped)
            return "Es wurde nichts geändert. Das angehaltene Programm muss weiterlaufen oder beendet "
                   "werden."_cp +
                   (user.empty() ? std::string() : " Bitte wenden Sie sich an den Benutzer " + user + ".") +
                   " Danach versuchen Sie es noch einmal.";
        if (!user.empty())
            return "Es wurde nichts geändert. Bitte versuchen Sie es gleich noch einmal. Bleibt die Datei "
                   "belegt, wenden Sie sich an den Benutzer "_cp +
                   user + ".";
    }
    if (error.genCode == host::gen::kSharing)
        return "Es wurde nichts geändert. Bitte versuchen Sie es gleich noch einmal."_cp;
    // What the operation did for good stays done; otherwise it was stopped, in its own words where
    // it has them, which say what to do next.
    const bool done = operation && !operation->whatIsDone().empty();
    const bool stoppedSaid = !done && operation && !operation->whatIfStopped().empty();
    const std::string kept = (done          ? operation->whatIsDone()
                              : stoppedSaid ? operation->whatIfStopped()
                                            : std::string("Der Vorgang wurde abgebrochen.")) +
                             " Das Programm arbeitet weiter, und was in den Fenstern noch nicht gesichert "
                             "ist, bleibt dort stehen."_cp;
    // Nothing was saved or deleted, and the window's operation opens the table again, which builds
    // the indexes refused (none where they were built again already) and looks for the record read:
    // its own words, before those of another program's write in general.
    if (error.genCode == host::gen::kMovedUnderIndexes) {
        const std::string built = error.count > 0 ? "Die Indexdateien werden neu aufgebaut, sobald ein Fenster der "
                                                    "Tabelle geöffnet wird und keine andere Station einen ihrer "
                                                    "Sätze gesperrt hält."_cp
                                                  : std::string();
        // Only a window's operation opens the table again.
        if (!operation)
            return built + (built.empty() ? "" : " ") +
                   "Bitte schließen Sie die Fenster dieser Tabelle und öffnen sie wieder."_cp;
        const std::string opens = built.empty() ? "Das Fenster öffnet die Tabelle neu"_cp
                                                : built + " Das Fenster öffnet die Tabelle dazu neu"_cp;
        switch (operation->kind()) {
            case FileOperation::Kind::remove:
                return opens + " und sucht den Satz, den Sie löschen wollten: bitte prüfen Sie, welchen Satz es "
                               "zeigt, bevor Sie noch einmal löschen."_cp;
            case FileOperation::Kind::save:
                return "Was im Fenster steht, bleibt dort stehen.;"_cp + opens +
                       " und sucht den Satz, den Sie bearbeiten: bitte prüfen Sie ihn und sichern Sie noch "
                       "einmal."_cp;
            case FileOperation::Kind::change:
            case FileOperation::Kind::look:
                break;
        }
        // A window with edits keeps them; one without shows the record as it reads it again.
        return opens + " und sucht den Satz, den es zeigte: bitte prüfen Sie, welchen Satz es zeigt, und "
                       "versuchen Sie es dann noch einmal."_cp;
    }
    // Built again from its table the index is right: a window's operation opens the table again,
    // which builds it where no other station holds a record of the table locked.
    if (outOfStep(error)) {
        const std::string built =
            kept +
            ";Das Programm baut die Indexdatei neu auf, sobald ein Fenster der Tabelle geöffnet wird und keine "
            "andere Station einen Satz der Tabelle gesperrt hält; bis dahin wird kein Satz gesichert, dessen "
            "Schlüssel in sie gehört."_cp;
        if (!operation)
            return built + " Bitte schließen Sie die Fenster dieser Tabelle und öffnen sie wieder."_cp;
        if (stoppedSaid)
            return built;
        return built + " Das Fenster öffnet die Tabelle dazu neu"_cp +
               (done ? " und zeigt sie, wie sie jetzt ist."_cp
                : operation->kind() == FileOperation::Kind::save ? ": bitte sichern Sie noch einmal."
                                                                 : ": bitte versuchen Sie es noch einmal.");
    }
    // Another program put a file in place of the one this station works with, or wrote into it: a
    // window's operation opens the files it met the error in again, and works with the files now at
    // the names.
    if (error.osCode == ESTALE && !operation)
        return kept + ";Bitte schließen Sie die Fenster dieser Tabelle und öffnen sie wieder."_cp;
    if (error.osCode == ESTALE)
        return kept + ";Das Fenster öffnet die Datei neu"_cp +
               (done          ? " und zeigt die Tabelle, wie sie jetzt ist."_cp
                : stoppedSaid ? std::string(".")
                : operation->kind() == FileOperation::Kind::save ? ": bitte sichern Sie noch einmal."
                                                                 : ": bitte versuchen Sie es noch einmal.") +
               " Zeigt ein Fenster danach denselben Fehler, schließen Sie es und öffnen es wieder."_cp;
    // Restoring an older backup would lose the changes the log holds: the two ways that keep what
    // can be kept, for whoever keeps the data to choose.
    if (error.genCode == host::gen::kWrittenAfterLog) {
        bool one = error.count == 1;
        std::string changes = one ? " mit seiner einen Änderung"_cp
                                  : " mit seinen " + std::to_string(error.count) + " Änderungen"_cp;
        return kept +
               ";Bitte benachrichtigen Sie den Verwalter der Daten. Die Tabelle kann auf einem von zwei "
               "Wegen "
               "wieder benutzt werden:;1. Das Protokoll "_cp +
               logNameOf(error.fileName) + changes +
               " entfernen: die Tabelle bleibt, wie das andere Programm sie hinterlassen hat, und was ihr "
               "davon fehlt, geht verloren.;2. Die Tabelle so zurücklegen, wie sie war, bevor das andere "
               "Programm sie schrieb (eine Kopie, die nach dem letzten Schließen durch alle Stationen "
               "genommen "
               "wurde, keine ältere Sicherung), und sie wieder öffnen: dann ergänzt das Protokoll sie um "_cp +
               (one ? "diese Änderung."_cp : "diese Änderungen."_cp);
    }
    if (error.genCode == host::gen::kCorruption && isIndex(error.fileName))
        return kept + ";Die Indexdatei wird neu aufgebaut, sobald ein Fenster dieser Tabelle geöffnet "
                      "wird und keine andere Station einen Satz der Tabelle gesperrt hält. Bis dahin "
                      "wird kein Satz gesichert, dessen Schlüssel in sie gehört."_cp;
    if (!laidAtLogName(error).empty())
        return kept +
               (userMayRemove(error.fileName)
                    ? ";Sie können die Datei selbst entfernen, wie ihr Besitzer und der Verwalter der Daten; "
                      "danach kann die Tabelle wieder benutzt werden."_cp
                    : ";Der Besitzer der Datei oder der Verwalter der Daten muss sie entfernen; danach kann "
                      "die Tabelle wieder benutzt werden."_cp);
    // Someone who may write the log may not write the file (a member taken off the table's list while
    // a station of theirs worked): only whoever keeps the data can decide whether those changes count.
    if (error.genCode == host::gen::kCorruption && error.osCode == EPERM)
        return kept + ";Bitte benachrichtigen Sie den Verwalter der Daten. Erlaubt er denen, die das "
                      "Protokoll schreiben dürfen, das Schreiben dieser Datei wieder (etwa einem Benutzer, dem "
                      "es inzwischen entzogen wurde), übernimmt das nächste Öffnen der Tabelle die Änderungen. "
                      "Entfernt er stattdessen das Protokoll "_cp +
               error.fileName + "-log, gehen die Änderungen darin verloren, die der Datei noch fehlen."_cp;
    if (error.genCode == host::gen::kCorruption || error.genCode == host::gen::kRead ||
        error.genCode == host::gen::kWrite)
        return kept + ";Bitte benachrichtigen Sie den Verwalter der Daten: die Datei muss vielleicht "
                      "aus einer Sicherung wiederhergestellt werden."_cp;
    return kept;
}

}  // namespace

std::string errorText(const host::Error& error, const std::optional<StationHolder>& holder,
                      const FileOperation* operation) {
    std::string text = plainReason(error, operation);
    if (error.genCode == host::gen::kSharing && holder)
        text = "Die Datei wird von einer anderen Station benutzt: " + holderWords(*holder) +
               (holder->stopped ? " hat sie allein geöffnet und ist angehalten."_cp
                                : " hat sie allein geöffnet und gibt sie nicht frei."_cp);
    if (!error.fileName.empty())
        text += (error.fileName.ends_with('/') ? ";Verzeichnis: " : ";Datei: ") + error.fileName;
    text += ";Fehlercode: " + std::to_string(error.genCode);
    if (error.osCode != 0)
        text += ";Systemfehler: " + std::to_string(error.osCode);
    return text + ";" +
           (endsTheProgram(error) ? std::string("Das Programm wird beendet.")
                                  : whatToDo(error, holder, operation));
}

std::string noticeText(const host::Error& notice, const FileOperation* operation) {
    std::string records =
        notice.count == 1 ? std::string("einem Satz") : std::to_string(notice.count) + " Sätzen"_cp;
    // The engine writes a confirmed change again only where the table may lack it, and then whole
    // fields: a station ended without closing it is no reason of its own.
    return "Bestätigte Änderungen, die der Tabelle fehlen konnten (ihre Station hat sie nicht zu Ende "
           "geschrieben, oder ihr Rechner kann sie verloren haben), wurden wieder eingetragen, jeweils ganze "
           "Felder. Dabei wurden in "_cp +
           records +
           " Werte ersetzt, die ein anderes Programm danach geändert hatte (oder, nach einem Ausfall des "
           "Rechners, eine spätere, noch nicht bestätigte Änderung).;Datei: "_cp +
           notice.fileName +
           // Heard after a close (a window's, the program's end) the table is no longer open, and the
           // program may be ending: only an operation of a window uses the table and goes on with it.
           (operation ? ";Die Tabelle ist geöffnet, und das Programm arbeitet weiter. Bitte prüfen Sie diese Sätze."_cp
                      : ";Bitte prüfen Sie diese Sätze."_cp);
}

std::optional<StationHolder> stationHolding(const host::Error& error) {
    if (error.genCode != host::gen::kSharing || error.fileName.empty())
        return std::nullopt;
    // Looked at, not opened: the name is the one the refused open was given a moment ago.
    struct stat st {};
    if (::stat(error.fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return host::db::SoleOpenerLease::holderAt(uint64_t(st.st_dev), uint64_t(st.st_ino));
}

void installStandardErrorHandler(std::function<void(int)> end) {
    if (!end)
        end = [](int status) { std::_Exit(status); };
    // A table's open tells its errors through this handler too, in the program's words, not in the
    // engine's English description.
    DbOpenErrorsToHandler(true);
    auto showing = std::make_shared<bool>(false);
    host::setErrorHandler([end, showing](const host::Error& error) {
        FileOperation* operation = FileOperation::current();
        std::string text = errorText(error, stationHolding(error), operation);
        std::string line = error.description + ";" + text;
        for (char& c : line)
            if (c == ';')
                c = ' ';
        std::cerr << "vorovoz: " << host::cp850::toUtf8(line) << std::endl;
        bool ends = endsTheProgram(error);
        // A window drawn again while the box is up meets the same file again: one box at a time, and
        // one for an operation, which a walk or a drawing may meet the same damage in again and again.
        if (ends || (!*showing && (!operation || operation->takeBox()))) {
            *showing = true;
            host::alertBox(nullptr, text, {"OK"}, "Fehler");
            *showing = false;
        }
        // A file this station cannot use now (another station's lock, a file another program
        // replaced, wrote or damaged): the engine refused the operation and wrote nothing of it, and
        // every window keeps what the user typed. Ending the program would lose every unsaved edit
        // of every window for a fault of one file.
        if (!ends)
            return false;
        // Nothing may take the same error again while the tables are closed.
        host::setErrorHandler({});
        host::db::closeAll();
        end(1);
        return false;
    });
    // The engine tells it once the call that met it has ended, no lock of it held while the box is up.
    host::setNoticeHandler([](const host::Error& notice) {
        std::string text = noticeText(notice, FileOperation::current());
        std::string line = notice.description + ";" + text;
        for (char& c : line)
            if (c == ';')
                c = ' ';
        std::cerr << "vorovoz: " << host::cp850::toUtf8(line) << std::endl;
        host::alertBox(nullptr, text, {"OK"}, "Hinweis");
    });
}

}  // namespace vorovoz
