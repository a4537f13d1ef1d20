// The program's parameters, as DOS handed them over: one command tail split at every character
// with a code of 32 or less.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace murvex {

// Joins the words with one blank, as a shell would have typed them on a DOS command line.
std::string BuildCommandTail(const std::vector<std::string>& words);
// Installs the command tail of the run.
void SetCommandTail(std::string_view tail);

int ParamCount();
// Parameter i, 1-based; an empty text outside 1..ParamCount().
std::string ParamStr(int i);

}  // namespace murvex
