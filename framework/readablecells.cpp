#include "readablecells.h"

#include <QAbstractItemView>

namespace Framework {

void makeReadOnlyCellsReadable(QAbstractItemView* view)
{
    // A style sheet owns the palette of its widget, so the colour goes into the sheet: its
    // ":disabled" rule sets the disabled colour group that read-only cells are drawn with.
    QString sheet = view->styleSheet().trimmed();
    if (!sheet.isEmpty() && !sheet.contains(QLatin1Char('{')))
        sheet = QStringLiteral("QAbstractItemView { %1 }").arg(sheet);
    view->setStyleSheet(sheet + QStringLiteral(" QAbstractItemView:disabled { color: rgb(70, 70, 70); }"));
}

} // namespace Framework
