// Gathering small writes into pieces, and pieces into whole bytes.
#include "core/io/byte_stream.h"

namespace tarnwick::io {

namespace {
constexpr std::size_t kPieceSize = 64 * 1024;
} // namespace

PieceWriter::PieceWriter(const ByteSink &sink) : m_sink(sink)
{
    m_buffer.reserve(kPieceSize + 256);
}

void PieceWriter::write(std::string_view bytes)
{
    m_buffer += bytes;
    if (m_buffer.size() >= kPieceSize) {
        m_sink(m_buffer);
        m_buffer.clear();
    }
}

void PieceWriter::finish()
{
    if (!m_buffer.empty())
        m_sink(m_buffer);
    m_buffer.clear();
}

std::string GatherBytes(const ByteSource &source)
{
    std::string bytes;
    source([&bytes](std::string_view piece) { bytes += piece; });
    return bytes;
}

} // namespace tarnwick::io
