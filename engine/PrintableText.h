#pragma once

#include <string>

// Outside text (a file name, an environment variable) as it may be shown on a terminal: every
// control character (C0, DEL, C1 written in UTF-8) and every byte 0x80 to 0x9F that is not part
// of valid UTF-8 becomes '?', so that no such text can move the cursor or change the terminal's
// modes. Everything else, valid UTF-8 included, stays as it is.
std::string printableText(const std::string& text);
