#pragma once

#include <string>
#include <string_view>

// Why text cannot stand in an FP file, or empty when it can: XML holds no C0
// control character other than tab, LF and CR, not even as a reference.
//   "K\x01SEA" -> holds the control character \x01, which an FP file cannot hold
std::string ControlCharacterProblem(std::string_view text);
