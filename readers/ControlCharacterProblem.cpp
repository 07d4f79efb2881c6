#include "readers/ControlCharacterProblem.h"

#include "text/QuoteText.h"

std::string ControlCharacterProblem(std::string_view text)
{
    for (const char ch : text) {
        if (static_cast<unsigned char>(ch) < 0x20 && ch != '\t' && ch != '\n' && ch != '\r') {
            const std::string quoted = QuoteText(std::string_view(&ch, 1));
            return "holds the control character " + quoted.substr(1, quoted.size() - 2) +
                   ", which an FP file cannot hold";
        }
    }
    return {};
}
