// The filter-set loader over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "jobs/filter_sets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tessivar::FilterSetTable table;
    tessivar::LoadFilterSetsFromBytes(table,
                                      std::string_view(reinterpret_cast<const char*>(data), size));
    // Whatever the bytes, the loader must leave at least one set whose first set has the masks
    // "*.*". An empty table or any other first set stops the fuzzer.
    if (table.Sets.empty() || table.Sets[0].Masks != "*.*") {
        __builtin_trap();
    }
    return 0;
}
