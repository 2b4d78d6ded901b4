#pragma once
// The keys of the settings file VOROVOZ.INI and the default each reader passes. Every reader opens
// and reads the file afresh and keeps nothing: a change takes effect at the reader's next read.

#include <array>
#include <string>

namespace vorovoz::ini {

inline constexpr const char* kFileName = "VOROVOZ.INI";

struct Key {
    const char* section;
    const char* name;
    const char* defaultValue;
};

// Data directory of every table and index file (a separator is appended when missing). The default
// is the directory ./run.sh makes; file names match without regard to case, so a DATA made by hand
// serves as well.
inline constexpr Key kDataDirectory{"DATA", "DBF", "./data"};
// Switches, all in one section: on exactly when the value is "ON".
inline constexpr const char* kOptions = "OPTIONS";
inline constexpr Key kSound{kOptions, "SOUND", "ON"};
inline constexpr Key kTooltip{kOptions, "TOOLTIP", "ON"};
inline constexpr Key kMaximalStart{kOptions, "MAXIMALSTART", "OFF"};
inline constexpr Key kMaximal{kOptions, "MAXIMAL", "OFF"};
inline constexpr Key kClose{kOptions, "CLOSE", "ON"};
inline constexpr Key kFocusFrame{kOptions, "FOCUSFRAME", "OFF"};
inline constexpr Key kPrinterSetup{kOptions, "DRUCKERSETUP", "OFF"};
// Search mode: exactly "NORMAL" is the normal search, anything else the incremental one.
inline constexpr Key kSeek{kOptions, "SEEK", "NORMAL"};
inline constexpr const char* kSeekNormal = "NORMAL";
inline constexpr const char* kSeekIncremental = "INCREMENTAL";
// Text after the date in the header of every output.
inline constexpr Key kRemark{"TEXT", "BEM", ""};
// External programs.
inline constexpr Key kCalculator{"EXE", "RECHNER", ""};
inline constexpr Key kExplorer{"EXE", "EXPLORER", ""};
inline constexpr Key kWordProcessor{"EXE", "WORD", ""};
inline constexpr Key kEditor{"EXE", "EDITOR", ""};

// The keys the settings dialog writes, in the order it sets them.
inline constexpr std::array<Key, 9> kDialogKeys{kSound,      kTooltip, kMaximalStart, kMaximal, kClose,
                                                kFocusFrame, kSeek,    kPrinterSetup, kRemark};

// The value of key in VOROVOZ.INI, read now; its default when the file, section, key or value is missing.
std::string read(const Key& key);
// The data directory, read now, always ending with a separator.
std::string readDataDirectory();
// Whether a switch value is on: exactly "ON", nothing else.
bool isOn(const std::string& value);
// read and isOn together.
bool switchOn(const Key& key);

}  // namespace vorovoz::ini
