// A yes-or-no question of the command line, asked only where someone can answer it.
#pragma once

#include <string>

namespace tessivar::cli {

enum class Answer { Yes, No, NobodyToAsk };

// Asks on the terminal (standard input and standard error both a terminal); "y", "yes"
// and "是" answer yes. Without a terminal nobody is asked: a script says --yes instead.
Answer AskOnTerminal(const std::string& question);

}  // namespace tessivar::cli
