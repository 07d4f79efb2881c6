#include "readers/ControlCharacterProblem.h"

#include "text/QuoteText.h"

std::string ControlCharacterProblem(std::string_view text)
{
    for (const char ch : text) {
        if (static_cast<unsigned char>(ch) < 0x20 && ch != '\t' && ch != '\n' && ch != '\r') {
            return "holds the control character " + EscapeText(std::string_view(&ch, 1)) +
                   ", which an FP file cannot hold";
        }
    }
    return {};
}
