// The data words of a record, and the search and rewrite of the port B pin they drive.
#pragma once

#include <optional>
#include <span>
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

// Rewrites record in place for a move from fromPin to toPin: every port B bit instruction goes to
// toPin, every single-pin mask directly followed by TRIS 6 and fromPin's mask directly followed
// by MOVWF 6 become toPin's mask, and the checksum is renewed. False, every character kept, when
// nothing in it needs rewriting. The length never changes, so a row is rewritten where it stands.
bool MoveIoPin(std::span<char> record, Layout layout, int fromPin, int toPin);

} // namespace tarnwick::records
