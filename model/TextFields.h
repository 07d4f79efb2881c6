#pragma once

#include <string>
#include <string_view>
#include <vector>

// Cuts text into fields at every delimiter byte. Empty text gives no fields;
// a delimiter at the end starts no empty last field, two at the end give one:
//   "a,,b" -> [a] [] [b]     ",a" -> [] [a]     "a," -> [a]     "a,," -> [a] []
// Fields are not trimmed.
std::vector<std::string> SplitFields(std::string_view text, char delimiter);

// The same into fields, replacing what it held; a reader that splits line
// after line reuses one vector and its strings' storage.
void SplitFields(std::string_view text, char delimiter, std::vector<std::string>& fields);

// Removes spaces, tabs, CR and LF from both ends of text, in place. Other
// bytes (form feed, vertical tab, NUL, 0xA0) are kept.
std::string& TrimWhitespace(std::string& text);
