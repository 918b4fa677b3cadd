#pragma once

class QAbstractItemView;

namespace Framework {

// Read-only cells (positions, live states, counters, device information) are drawn in the
// disabled text colour, which the coloured page backgrounds wash out; darkens it for one view.
void makeReadOnlyCellsReadable(QAbstractItemView* view);

} // namespace Framework
