// Bytes handed over in pieces: the sink and source types, and a writer that gathers pieces.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tarnwick::io {

// Hands a function that writes the next piece of the file's bytes; see ByteSource.
using ByteSink = std::function<void(std::string_view)>;
// Gives a file's bytes in order, piece by piece, to the sink it is handed.
using ByteSource = std::function<void(const ByteSink &)>;

// Gathers many small writes into pieces of about 64 KiB for a sink, so that neither a whole
// file nor a system call per line is needed.
class PieceWriter
{
public:
    explicit PieceWriter(const ByteSink &sink);
    ~PieceWriter() { finish(); }
    PieceWriter(const PieceWriter &) = delete;
    PieceWriter &operator=(const PieceWriter &) = delete;

    // Inline, as it runs once or twice per line of a file.
    void write(std::string_view bytes)
    {
        m_buffer += bytes;
        if (m_buffer.size() >= kPieceSize)
            flush();
    }
    void finish(); // hands over what is gathered

private:
    static constexpr std::size_t kPieceSize = 64 * 1024;

    void flush();

    const ByteSink &m_sink;
    std::string m_buffer;
};

// Every piece of source joined into one string, for callers that need the whole bytes.
std::string GatherBytes(const ByteSource &source);

} // namespace tarnwick::io
