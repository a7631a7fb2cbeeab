// The data words of a record, and the search and rewrite of the port B pin they drive.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick::records {

// Positions 10 to n-2 of a record text: empty when the text is too short to hold data.
std::string_view DataField(std::string_view record);

// The data field with every word high byte first: INHX8M stores them low byte first.
std::string DataWordsHighByteFirst(std::string_view record, const std::string &fileFormat);

// The pin (bits 9-7) of a bit instruction on file register 6, judged by the word's low 14 bits.
std::optional<int> PortBBitPin(std::string_view word);

// Mode 0 finds: the last port B bit instruction of the record sets ioPin. Any other mode
// changes: every such instruction and every single-pin mask directly followed by TRIS 6 is
// moved to ioPin. Returns true when the record text was rewritten; otherwise it is untouched.
bool RemapIoPinInRow(std::string &record, int mode, const std::string &fileFormat, int &ioPin);

} // namespace tarnwick::records
