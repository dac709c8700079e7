/*
 * Asks the C library's allocator to return unused free heap memory to the system.
 */
#include "platform/memory_trim.h"

#include <malloc.h>

namespace tessivar {

void TrimWorkingSet() { ::malloc_trim(0); }

}  // namespace tessivar
