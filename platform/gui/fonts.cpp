/*
 * Maps both Song family names onto Noto Serif CJK SC once per process, through a static's
 * initializer, and builds fonts of that family at a pixel size.
 */
#include "fonts.h"

#include <QStringList>

void registerSongFont()
{
    static const bool registered = [] {
        const QStringList face{QStringLiteral("Noto Serif CJK SC")};
        QFont::insertSubstitutions(kSongFamily, face);
        QFont::insertSubstitutions(QStringLiteral("SimSun"), face);
        return true;
    }();
    Q_UNUSED(registered);
}

QFont songFont(int pixelSize)
{
    registerSongFont();
    QFont font(kSongFamily);
    font.setPixelSize(pixelSize);
    return font;
}
