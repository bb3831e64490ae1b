// SPDX-License-Identifier: MIT
#pragma once
// A program's command line, after the program's own name, as UTF-8: on
// Windows from the wide command line, so that no name is lost to the code
// page; elsewhere as the system hands it over.

#include <string>
#include <vector>

std::vector<std::string> ProgramArguments(int argc, char** argv);
