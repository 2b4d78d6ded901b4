/*
 * Compile-time integers that let callers write picture::kSave instead of 2034. Window icons lie in
 * 210 to 214, the rest between 2002 and 2115, and no number occurs twice. The compiler accepts a
 * duplicate silently, so a new number has to be compared with the whole list.
 */
#pragma once
// The program's pictures by resource number (resources/README.md says what each one shows).

namespace vorovoz::picture {

// Window icons.
inline constexpr int kUserWindow = 210;
inline constexpr int kSupplierWindow = 211;
inline constexpr int kGroupWindow = 212;
inline constexpr int kRequestWindow = 213;
inline constexpr int kOfferWindow = 214;

// The record tool bar.
inline constexpr int kCloseWindow = 2002;
// Numbers follow no common direction: last (2006) precedes first (2007), but previous (2018)
// precedes next (2019), so go by the names.
inline constexpr int kLastRecord = 2006;
inline constexpr int kFirstRecord = 2007;
inline constexpr int kPreviousRecord = 2018;
inline constexpr int kNextRecord = 2019;
inline constexpr int kNewRecord = 2010;
inline constexpr int kDuplicateRecord = 2115;
inline constexpr int kDeleteRecord = 2017;
inline constexpr int kSortOrder = 2109;
inline constexpr int kRecordToClipboard = 2110;
inline constexpr int kPrintRecord = 2111;
inline constexpr int kListOutput = 2069;
inline constexpr int kCopy = 2030;
inline constexpr int kPaste = 2031;
inline constexpr int kCut = 2032;

// Buttons of the windows and dialogs.
inline constexpr int kSearch = 2009;
inline constexpr int kEditSelection = 2011;
inline constexpr int kPrint = 2012;
inline constexpr int kOk = 2033;
inline constexpr int kSave = 2034;
inline constexpr int kCancel = 2035;
inline constexpr int kUndo = 2036;
inline constexpr int kAddToSelection = 2066;
inline constexpr int kRemoveFromSelection = 2067;
inline constexpr int kEditor = 2114;

// The main tool bar, the about box and the main window.
inline constexpr int kTileHorizontally = 2025;
inline constexpr int kTileVertically = 2026;
inline constexpr int kMinimiseAll = 2027;
inline constexpr int kCascade = 2028;
inline constexpr int kEndApplication = 2029;
inline constexpr int kInformation = 2038;
inline constexpr int kRestoreAll = 2041;
inline constexpr int kAbout = 2101;
inline constexpr int kSplash = 2102;
// 2103 to 2107 keep the sequence of the window icons 210 to 214 (user to offer) but are numbers of
// their own.
inline constexpr int kUsers = 2103;
inline constexpr int kSuppliers = 2104;
inline constexpr int kSupplierGroups = 2105;
inline constexpr int kRequests = 2106;
inline constexpr int kOffers = 2107;
// settings_keys.h has an ini::kCalculator and an ini::kEditor too, so code that uses both headers
// must keep the names qualified.
inline constexpr int kCalculator = 2112;
inline constexpr int kFileManager = 2113;

}  // namespace vorovoz::picture
