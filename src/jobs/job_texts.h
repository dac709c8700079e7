// The job editor's messages about a job's fields, said the same by the window and the
// command line.
#pragma once

namespace tessivar {

inline constexpr const char* kNewJobName = "新的備份專案";

inline constexpr const char* kDuplicateName = "備份專案名稱重複，請另外指定一個新的備份專案名稱";
inline constexpr const char* kSourceNotFound =
    "來源 / 目標資料夾無法偵測到它的存在，請點選確定重新指定。";
inline constexpr const char* kDestinationEmpty = "請先輸入一個目標資料夾！";
inline constexpr const char* kSourceEmpty = "請先輸入一個來源資料夾！";
// An incremental job without a comparison would copy everything, as a full one does.
inline constexpr const char* kNoComparison =
    "遞增備份請至少勾選「比對檔案時間與建立日期」或「比對檔案大小」其中一項！";

// Versions and keep rules choose among dated folders: a destination without a date token has
// only one.
inline constexpr const char* kVersionsNeedDateTokens =
    "保留備份版本與保留規則需要目標資料夾含有日期代碼，例如 <yyyy>-<mm>-<dd>-<hh>-<nn>！";
// A full backup copies every file at every run: its versions would share nothing.
inline constexpr const char* kVersionsNeedComparison =
    "完整備份每次都複製所有的檔案，無法與前一版共用；保留備份版本請選擇遞增備份或同步備份！";
inline constexpr const char* kKeepCountOutOfRange = "保留規則的數目須為 0 到 9999 的整數！";

// The captions of the stored texts, as the refusal of a typed character names them.
inline constexpr const char* kFieldName = "專案名稱";
inline constexpr const char* kFieldSource = "來源資料夾";
inline constexpr const char* kFieldDestination = "目標資料夾";
inline constexpr const char* kFieldFilter = "檔案類型";

}  // namespace tessivar
