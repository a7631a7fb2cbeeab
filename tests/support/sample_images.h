// The sample images under examples/ and the test images under tests/data/, as record texts.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tarnwick::testing {

// The lines of a file, CR and LF each ending one, empty ones left out. A missing file ends the
// test program, as every test that reads one would fail for a reason it does not show.
inline std::vector<std::string> RecordsOf(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        std::abort();
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> records;
    std::string line;
    for (char c : bytes) {
        if (c != '\r' && c != '\n') {
            line.push_back(c);
        } else if (!line.empty()) {
            records.push_back(line);
            line.clear();
        }
    }
    if (!line.empty())
        records.push_back(line);
    return records;
}

inline std::vector<std::string> ExampleRecords(const char *name)
{
    return RecordsOf(std::string(TARNWICK_EXAMPLES_DIR) + "/" + name);
}

inline std::vector<std::string> TestDataRecords(const char *name)
{
    return RecordsOf(std::string(TARNWICK_TEST_DATA_DIR) + "/" + name);
}

} // namespace tarnwick::testing
