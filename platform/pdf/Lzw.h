#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <vector>

// Compresses data for a PDF stream with /Filter /LZWDecode and the default EarlyChange 1: codes of
// 9 to 12 bits, most significant bit first, the clear code 256 at the start and whenever the table
// is full, the end code 257 at the end, and each wider code size taken one code early. The data may
// come in pieces (an image's rows); the table is the writer's only memory besides its output.
class LzwEncoder
{
public:
    LzwEncoder();

    void write(QByteArrayView data);
    // Ends the data and returns all of it compressed.
    QByteArray finish();

private:
    void put(unsigned code);
    // After a code: the reader adds a string of its own, one step behind; the code size follows the
    // next code, and a full table starts anew.
    void advance(unsigned next);
    unsigned add(unsigned prefix, unsigned char byte);
    void resetTable();

    QByteArray m_out;
    std::uint64_t m_pendingBits = 0;
    unsigned m_pendingCount = 0;
    unsigned m_bits;
    // The code of a string by the code of the string without its last byte and that byte; 0 for no
    // such string. A new table empties just the cells it filled.
    std::vector<std::uint16_t> m_cells;
    std::vector<std::uint32_t> m_filled; // the cell of each added code
    unsigned m_next;
    int m_string = -1; // the code of the string read so far and not yet written; -1 before the data
};
