#pragma once
// Checks every command line of the programs shares.
#include <initializer_list>
#include <string>

#include "options/CommandLineOptions.h"

namespace rl {

// False, with "<program>: --<option> needs a value" on stderr, when one of the options was
// given an empty value: an empty folder or file name would quietly mean "not given".
bool RefuseEmptyValues(const cxxopts::ParseResult& args, std::initializer_list<const char*> options,
                       const std::string& program);

}  // namespace rl
