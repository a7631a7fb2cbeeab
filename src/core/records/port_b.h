// The data words of a record, and the search for the port B pin they drive.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/records/layout.h"

namespace tarnwick::records {

// Positions 10 to n-2 of a record text: empty when the text is too short to hold data.
std::string_view DataField(std::string_view record);

// The data field with every word high byte first, whatever order the layout stores them in.
std::string DataWordsHighByteFirst(std::string_view record, Layout layout);

// The pin (bits 9-7) of a bit instruction on file register 6, judged by the word's low 14 bits.
std::optional<int> PortBBitPin(std::string_view word);

// The pin of the record's last port B bit instruction; nullopt when it holds none.
std::optional<int> FindIoPin(std::string_view record, Layout layout);

} // namespace tarnwick::records
