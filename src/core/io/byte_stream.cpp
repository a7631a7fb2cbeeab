// Gathering small writes into pieces, and pieces into whole bytes.
#include "core/io/byte_stream.h"

namespace tarnwick::io {

PieceWriter::PieceWriter(const ByteSink &sink) : m_sink(sink)
{
    m_buffer.reserve(kPieceSize + 256);
}

void PieceWriter::flush()
{
    m_sink(m_buffer);
    m_buffer.clear();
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
