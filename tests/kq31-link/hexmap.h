/*
 * Builds a fixed-size binary image from a text listing, and byte arrays from short hex literals.
 */
#pragma once

#include <QFile>
#include <QRegularExpression>

// Reads a hand-written image: lines "OFFSET: hex bytes # comment"; unlisted bytes are zero.
inline QByteArray loadHexMap(const QString& path, int size)
{
    QByteArray image(size, '\0');
    QFile file(path);
    // Failure gives an empty array, not a zero-filled image.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QByteArray();
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine());
        // Without a '#', indexOf gives -1 and left(-1) keeps the whole line, so a comment is
        // optional.
        line = line.left(line.indexOf(QLatin1Char('#'))).trimmed();
        if (line.isEmpty())
            continue;
        const int colon = line.indexOf(QLatin1Char(':'));
        int offset = line.left(colon).toInt(nullptr, 16);
        const auto bytes = line.mid(colon + 1).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        for (const QString& b : bytes)
            image[offset++] = char(b.toInt(nullptr, 16));
    }
    return image;
}

inline QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}
