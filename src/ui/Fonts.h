#pragma once

#include <QFont>

// The program's sans serif (the original's "MS Sans Serif") at a pixel height, for the windows
// of the copy check.
inline QFont SansFont(int pixelSize, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}
