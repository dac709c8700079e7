// Hands memory the program no longer uses back to the system, after start-up and runs.
#pragma once

namespace tessivar {

void TrimWorkingSet();

}  // namespace tessivar
