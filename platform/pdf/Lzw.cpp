/*
 * Encodes bytes as LZW codes packed most significant bit first. write() lengthens the current
 * string through m_cells while the table knows it; otherwise it emits the string's code, adds
 * string plus byte as a new code and starts again from that byte, and advance() then widens the
 * codes or emits a clear and resets. The unfinished string survives between write() calls in
 * m_string, and finish() emits it, the end code and a zero-padded last byte.
 */
#include "Lzw.h"

namespace {

constexpr unsigned kClear = 256;
constexpr unsigned kEnd = 257;
constexpr unsigned kFirstFree = 258;
constexpr unsigned kMinBits = 9;
// The table starts anew when its next code would be 4094, as TIFF's LZW writers do: the reader's
// table, one entry behind the writer's, then never needs a code of 13 bits.
constexpr unsigned kTableFull = 4094;

// Packs a prefix code and a byte into an index of m_cells, 256 cells per prefix.
std::uint32_t cell(unsigned prefix, unsigned char byte) { return (prefix << 8) | byte; }

}

LzwEncoder::LzwEncoder() : m_bits(kMinBits), m_cells(std::size_t(kTableFull) << 8), m_filled(kTableFull), m_next(kFirstFree)
{
    put(kClear);
}

void LzwEncoder::write(QByteArrayView data)
{
    qsizetype at = 0;
    if (m_string < 0 && !data.isEmpty())
        m_string = static_cast<unsigned char>(data[at++]);
    auto string = unsigned(m_string);
    for (; at < data.size(); ++at) {
        const auto byte = static_cast<unsigned char>(data[at]);
        // Added codes start at 258, so 0 can mark a cell that holds no string.
        if (const unsigned longer = m_cells[cell(string, byte)]) {
            string = longer;
            continue;
        }
        put(string);
        advance(add(string, byte));
        string = byte;
    }
    if (m_string >= 0)
        m_string = int(string);
}

QByteArray LzwEncoder::finish()
{
    if (m_string >= 0) {
        put(unsigned(m_string));
        // The reader adds a string on this code too, so the end code's width is checked as if the
        // table had grown by one.
        advance(m_next + 1);
    }
    put(kEnd);
    if (m_pendingCount > 0)
        m_out.append(char(m_pendingBits << (8 - m_pendingCount))); // the last byte, padded with zero bits
    return m_out;
}

void LzwEncoder::put(unsigned code)
{
    m_pendingBits = (m_pendingBits << m_bits) | code;
    m_pendingCount += m_bits;
    while (m_pendingCount >= 8) {
        m_pendingCount -= 8;
        m_out.append(char(m_pendingBits >> m_pendingCount));
    }
}

void LzwEncoder::advance(unsigned next)
{
    if (next == kTableFull) {
        put(kClear);
        resetTable();
    } else if (next == 1u << m_bits) {
        ++m_bits;
    }
}

unsigned LzwEncoder::add(unsigned prefix, unsigned char byte)
{
    m_filled[m_next] = cell(prefix, byte);
    m_cells[cell(prefix, byte)] = std::uint16_t(m_next);
    return ++m_next;
}

void LzwEncoder::resetTable()
{
    for (unsigned code = kFirstFree; code < m_next; ++code)
        m_cells[m_filled[code]] = 0;
    m_next = kFirstFree;
    m_bits = kMinBits;
}
