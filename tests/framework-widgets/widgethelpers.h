#pragma once

#include "item.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QImage>
#include <QJsonDocument>
#include <QTranslator>
#include <QWidget>

#include <memory>

namespace widgethelpers {

// A bare root that owns the items made below it.
inline std::unique_ptr<Framework::Item> makeRoot()
{
    return std::make_unique<Framework::Item>(QStringLiteral("root"));
}

inline Framework::Item* makeItem(Framework::Item* parent, const QString& name, const char* json)
{
    const QJsonObject description = QJsonDocument::fromJson(json).object();
    return new Framework::Item(name, parent, description);
}

// The direct child item of that object name, or null.
inline Framework::Item* child(Framework::Item* parent, const QString& name)
{
    for (Framework::Item* c : parent->children()) {
        if (c->objectName() == name)
            return c;
    }
    return nullptr;
}

// Translates by a fixed table of (context, source) pairs.
class TableTranslator : public QTranslator
{
public:
    QHash<QPair<QString, QString>, QString> entries;

    bool isEmpty() const override { return entries.isEmpty(); }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        return entries.value(qMakePair(QString::fromUtf8(context), QString::fromUtf8(source)));
    }
};

inline void sendLanguageChange(QWidget* widget)
{
    QEvent event(QEvent::LanguageChange);
    QCoreApplication::sendEvent(widget, &event);
}

// How many pixels of the image are close to the colour.
inline int countNear(const QImage& image, const QColor& colour, int tolerance = 60)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) <= tolerance && qAbs(c.green() - colour.green()) <= tolerance
                && qAbs(c.blue() - colour.blue()) <= tolerance)
                ++count;
        }
    }
    return count;
}

// The right-most column holding a pixel close to the colour, -1 when none does.
inline int rightmostNear(const QImage& image, const QColor& colour, int tolerance = 60)
{
    for (int x = image.width() - 1; x >= 0; --x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) <= tolerance && qAbs(c.green() - colour.green()) <= tolerance
                && qAbs(c.blue() - colour.blue()) <= tolerance)
                return x;
        }
    }
    return -1;
}

} // namespace widgethelpers
