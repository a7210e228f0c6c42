#pragma once

#include <QByteArray>

// Mends the text maps (ToUnicode) of a PDF file that Qt wrote. Qt gives each glyph of a font the
// lowest character that the font maps to it, and CJK fonts draw many common ideographs with the
// glyph of a radical of the same shape: "长" would be read back as the radical "⻓", "一" as "⼀".
// Each such radical in the maps becomes its ideograph, so that a reader searches and copies the
// texts as they were written. The bytes keep their length and places; a radical inside a range
// of several consecutive characters stays (it cannot be told apart there without moving bytes).
QByteArray mendPdfTextMaps(QByteArray pdf);
