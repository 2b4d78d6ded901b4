#pragma once
// The styles, icons and answers of the library's confirmation box, for everyone who asks one or
// reads its answer.

namespace confirm_box {
inline constexpr int kStyleOk = 0;
inline constexpr int kStyleRetryCancel = 1;
inline constexpr int kStyleAbortRetryIgnore = 2;
inline constexpr int kStyleYesNoCancel = 3;
inline constexpr int kStyleYesNo = 4;

inline constexpr int kIconStop = 16;
inline constexpr int kIconQuestion = 32;
inline constexpr int kIconExclamation = 48;
inline constexpr int kIconInformation = 64;

inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kAbort = 3;
inline constexpr int kRetry = 4;
inline constexpr int kIgnore = 5;
inline constexpr int kYes = 6;
inline constexpr int kNo = 7;
}  // namespace confirm_box
