#pragma once

#include <QFont>

// The Song-style face (宋体) of the program's windows and printed forms. The desktop has no font of
// that name: "宋体" and "SimSun" are served by Noto Serif CJK SC, so no Chinese character falls back
// to a face without it.
inline const QString kSongFamily = QStringLiteral("宋体");

// Makes "宋体" and "SimSun" name the Song-style face; registered once for the whole process.
void registerSongFont();

// The Song-style font at a size in pixels.
QFont songFont(int pixelSize);
