/*
 * Tests the listed options in order and stops at the first given an empty value; each must be
 * declared as a string option.
 */
#include "app/CommandLine.h"

#include <iostream>

namespace rl {

bool RefuseEmptyValues(const cxxopts::ParseResult& args, std::initializer_list<const char*> options,
                       const std::string& program) {
    for (const char* option : options)
        if (args.count(option) && args[option].as<std::string>().empty()) {
            std::cerr << program << ": --" << option << " needs a value (an empty one is not a name)\n";
            return false;
        }
    return true;
}

}  // namespace rl
