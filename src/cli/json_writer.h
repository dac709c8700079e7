// A small JSON writer for the command line's output to scripts: one object, fields in the
// order they are added, on one line.
//
// Strings are UTF-8. Text that is not UTF-8 (a file name may hold any bytes) still gives
// valid JSON: each byte that starts no well-formed UTF-8 character, and each raw-byte code
// point of a job file that held such a byte, becomes the six characters "\x{XX}" (XX its
// hex value), as in the run log. Control characters use JSON's own escapes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/date_time.h"

namespace tessivar::cli {

// The text as a JSON string, quotes included.
std::string JsonString(std::string_view text);

// "2026-03-05T14:07:09", local wall-clock time (ISO 8601 without an offset).
std::string IsoLocalTime(DateTime t);

class JsonObject {
public:
    JsonObject& Text(std::string_view key, std::string_view value);
    JsonObject& Number(std::string_view key, std::int64_t value);
    // The number, or null when there is none.
    JsonObject& NumberOrNull(std::string_view key, const std::optional<int>& value);
    JsonObject& Boolean(std::string_view key, bool value);
    // The text, or null when there is none.
    JsonObject& TextOrNull(std::string_view key, const std::string* value);
    // An ISO 8601 local time, or null for the date 0 (never).
    JsonObject& Time(std::string_view key, DateTime value);
    JsonObject& Object(std::string_view key, const JsonObject& value);

    // "{...}".
    std::string Finish() const { return text_ + "}"; }

private:
    JsonObject& Key(std::string_view key);
    std::string text_ = "{";
};

}  // namespace tessivar::cli
