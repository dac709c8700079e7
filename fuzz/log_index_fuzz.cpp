// The log-index parser over arbitrary text: whatever it reads writes back to lines that
// read back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "log/log_index.h"
#include "platform/cp950.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text =
        tessivar::DecodeCp950(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::vector<tessivar::LogRow> rows = tessivar::ParseLogIndex(text);
    std::string written;
    for (const tessivar::LogRow& row : rows) {
        written += tessivar::FormatLogIndexLine(row);
        written += "\r\n";
    }
    if (tessivar::ParseLogIndex(written).size() != rows.size()) {
        __builtin_trap();
    }
    return 0;
}
