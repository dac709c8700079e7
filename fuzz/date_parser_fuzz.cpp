// The date parser and the stored-date fallback over arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/date_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const std::optional<tessivar::DateTime> t = tessivar::ParseGeneralDate(text)) {
        // A parsed date writes back to a text that parses to the same value.
        if (tessivar::ParseGeneralDate(tessivar::GeneralDateText(*t)) != t) {
            __builtin_trap();
        }
        tessivar::LongDateTimeText(*t);
    }
    const tessivar::DateTime stored = tessivar::ParseStoredDate(text);
    if (stored < tessivar::DateTime::Min() && !stored.IsZero()) {
        __builtin_trap();
    }
    if (stored > tessivar::DateTime::Max()) {
        __builtin_trap();
    }
    return 0;
}
