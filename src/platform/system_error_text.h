// The system's reason for a failure, in Traditional Chinese where the program knows the
// words, else the C library's own text with the error's name.
#pragma once

#include <string>

namespace tessivar {

std::string SystemErrorText(int errorCode);

}  // namespace tessivar
