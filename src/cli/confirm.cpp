/*
 * Asks a yes-or-no question on standard error and reads the reply line from standard input.
 */
#include "cli/confirm.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace tessivar::cli {

Answer AskOnTerminal(const std::string& question) {
    if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDERR_FILENO) == 0) {
        return Answer::NobodyToAsk;
    }
    std::fprintf(stderr, "%s (y/N) ", question.c_str());
    std::fflush(stderr);
    std::string reply;
    // End of input or a read error counts as no, so a closed terminal never confirms.
    if (!std::getline(std::cin, reply)) {
        return Answer::No;
    }
    // Only exact matches say yes: "Yes" or "y " with a trailing space is no.
    return reply == "y" || reply == "Y" || reply == "yes" || reply == "是" ? Answer::Yes
                                                                           : Answer::No;
}

}  // namespace tessivar::cli
