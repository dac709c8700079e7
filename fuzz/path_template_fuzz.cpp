// The destination path template over arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/clock.h"
#include "platform/path_template.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const tessivar::FixedClock clock(*tessivar::DateTime::FromCivil(2006, 3, 5, 9, 7, 9));
    const std::string expanded = tessivar::ExpandPathTemplate(text, clock);
    // Text before the first "<" is never changed.
    const std::size_t open = text.find('<');
    const std::string_view prefix = text.substr(0, open);
    if (expanded.compare(0, prefix.size(), prefix) != 0) {
        __builtin_trap();
    }
    return 0;
}
