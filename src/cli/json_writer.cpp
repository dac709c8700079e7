/*
 * Builds single-line JSON text: JsonString quotes and escapes any bytes, IsoLocalTime formats a
 * time, and JsonObject appends key/value pairs to its text_. text_ opens with "{" and gets its
 * closing brace only in the copy that Finish returns, so a finished object can still take fields
 * and can be nested through Object.
 */
#include "cli/json_writer.h"

#include <cstdio>

#include "platform/cp950.h"
#include "platform/utf8.h"

namespace tessivar::cli {
namespace {

void AppendHex(std::string& out, const char* format, unsigned value) {
    char text[16];
    const int length = std::snprintf(text, sizeof text, format, value);
    out.append(text, static_cast<std::size_t>(length));
}

}  // namespace

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    out.reserve(text.size() + 2);
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Character c = DecodeUtf8At(text, pos);
        if (!c.Valid) {
            // The format puts a doubled backslash into the JSON, so a reader gets the six
            // characters \x{XX}; the value 0xFF is written as \\x{FF} in the JSON text.
            AppendHex(out, "\\\\x{%02X}", c.CodePoint);
        } else if (const std::optional<unsigned char> raw = RawByteOf(c.CodePoint)) {
            AppendHex(out, "\\\\x{%02X}", *raw);
        } else if (c.CodePoint == '"' || c.CodePoint == '\\') {
            out += '\\';
            out += static_cast<char>(c.CodePoint);
        } else if (c.CodePoint == '\n') {
            out += "\\n";
        } else if (c.CodePoint == '\r') {
            out += "\\r";
        } else if (c.CodePoint == '\t') {
            out += "\\t";
        } else if (c.CodePoint < 0x20) {
            AppendHex(out, "\\u%04X", c.CodePoint);
        } else {
            // Any other character keeps its original bytes, copied from the input rather than
            // re-encoded.
            out.append(text.substr(pos, c.Length));
        }
        // The loop ends only if every decode reports a Length of at least 1.
        pos += c.Length;
    }
    out += '"';
    return out;
}

std::string IsoLocalTime(DateTime t) {
    const CivilDateTime c = t.ToCivil();
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", c.year, c.month, c.day,
                  c.hour, c.minute, c.second);
    return text;
}

JsonObject& JsonObject::Key(std::string_view key) {
    // text_ is just "{" until the first field, so a comma goes before every key but the first.
    if (text_.size() > 1) {
        text_ += ',';
    }
    text_ += JsonString(key);
    text_ += ':';
    return *this;
}

JsonObject& JsonObject::Text(std::string_view key, std::string_view value) {
    Key(key).text_ += JsonString(value);
    return *this;
}

JsonObject& JsonObject::TextOrNull(std::string_view key, const std::string* value) {
    Key(key).text_ += value != nullptr ? JsonString(*value) : std::string("null");
    return *this;
}

JsonObject& JsonObject::Number(std::string_view key, std::int64_t value) {
    Key(key).text_ += std::to_string(value);
    return *this;
}

JsonObject& JsonObject::NumberOrNull(std::string_view key, const std::optional<int>& value) {
    Key(key).text_ += value ? std::to_string(*value) : std::string("null");
    return *this;
}

JsonObject& JsonObject::Boolean(std::string_view key, bool value) {
    Key(key).text_ += value ? "true" : "false";
    return *this;
}

JsonObject& JsonObject::Time(std::string_view key, DateTime value) {
    // A zero date stands for never and is written as null, not as a time.
    Key(key).text_ += value.IsZero() ? std::string("null") : JsonString(IsoLocalTime(value));
    return *this;
}

JsonObject& JsonObject::Object(std::string_view key, const JsonObject& value) {
    // Finish returns a closed copy, so the nested object itself stays open.
    Key(key).text_ += value.Finish();
    return *this;
}

}  // namespace tessivar::cli
