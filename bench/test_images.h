// Clean test images of known shape in both layouts, for the benchmarks and the peer comparison.
#pragma once

#include <string>
#include <vector>

#include "core/records/layout.h"

namespace tarnwick::bench {

using records::Layout;

struct ImageShape
{
    std::string name;
    int programRecords; // each followed by the ID, configuration, EEPROM and end-of-file records
    int wordsPerRecord;
};

// The chip's program memory (1024 words in 8-word records), the most rows the program accepts
// (9999 rows of 8-word records) and the widest records (9999 rows of 127 words).
const std::vector<ImageShape> &Shapes();

// The words of program memory repeat every 1024 words, so records past the chip's end rewrite
// addresses with the same words (peer tools accept that as redundant, not contradictory).
std::string MakeImage(const ImageShape &shape, Layout layout);

// The layout's name in lower case, as the image files are named.
std::string FileTag(Layout layout);
std::string FileName(const ImageShape &shape, Layout layout);

// 16 MiB of INHX16 rows that each hold the chip's 1024 program words, far more than a record's
// count byte can say, and an end-of-file record: the largest image the programs open.
std::string MakeHugeImage();

} // namespace tarnwick::bench
