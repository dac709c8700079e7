// Reading the freedesktop.org trash the way a file manager would: the info records
// beside the trashed items.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessivar::testing {

inline int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// The bytes of a percent-encoded text; nullopt for a broken escape.
inline std::optional<std::string> PercentDecode(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes.push_back(text[i]);
            continue;
        }
        if (i + 2 >= text.size() || HexValue(text[i + 1]) < 0 || HexValue(text[i + 2]) < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
        i += 2;
    }
    return bytes;
}

// One entry of the trash as its info file describes it.
struct TrashRecord {
    std::string infoFile;
    std::string trashedPath;   // the item inside files/
    std::string originalPath;  // Path=, decoded
    std::string deletionDate;  // DeletionDate=, as written
};

inline std::optional<TrashRecord> ReadRecord(const std::string& trash,
                                             const std::string& infoName) {
    static constexpr std::string_view kSuffix = ".trashinfo";
    if (infoName.size() <= kSuffix.size() ||
        infoName.compare(infoName.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0) {
        return std::nullopt;
    }
    TrashRecord record;
    record.infoFile = trash + "/info/" + infoName;
    record.trashedPath = trash + "/files/" + infoName.substr(0, infoName.size() - kSuffix.size());
    std::ifstream in(record.infoFile, std::ios::binary);
    std::string line;
    if (!std::getline(in, line) || line != "[Trash Info]") {
        return std::nullopt;
    }
    while (std::getline(in, line)) {
        if (line.rfind("Path=", 0) == 0) {
            record.originalPath = PercentDecode(line.substr(5)).value_or("");
        } else if (line.rfind("DeletionDate=", 0) == 0) {
            record.deletionDate = line.substr(13);
        }
    }
    return record;
}

// The trash folder of this test run ($XDG_DATA_HOME/Trash), or empty when unset.
inline std::string TrashFolder() {
    const char* home = std::getenv("XDG_DATA_HOME");
    return home != nullptr && *home != '\0' ? std::string(home) + "/Trash" : std::string();
}

// The records of items that were trashed from below the folder.
inline std::vector<TrashRecord> TrashRecordsUnder(const std::string& folder) {
    std::vector<TrashRecord> records;
    const std::string trash = TrashFolder();
    if (trash.empty()) {
        return records;
    }
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(trash + "/info", error)) {
        std::optional<TrashRecord> record = ReadRecord(trash, entry.path().filename().string());
        if (record && record->originalPath.compare(0, folder.size(), folder) == 0) {
            records.push_back(std::move(*record));
        }
    }
    return records;
}

// Empties the trash of the records, so that later runs do not meet their names.
inline void RemoveTrashRecords(const std::vector<TrashRecord>& records) {
    for (const TrashRecord& record : records) {
        std::error_code error;
        std::filesystem::remove_all(record.trashedPath, error);
        std::filesystem::remove(record.infoFile, error);
    }
}

// The content of the trashed file that came from path; nullopt when none did.
inline std::optional<std::string> TrashedContent(const std::string& path) {
    for (const TrashRecord& record : TrashRecordsUnder(path)) {
        if (record.originalPath == path) {
            std::ifstream in(record.trashedPath, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>());
        }
    }
    return std::nullopt;
}

}  // namespace tessivar::testing
