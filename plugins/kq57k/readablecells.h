#pragma once

class QAbstractItemView;

namespace moduleKQ_57K {

// Read-only cells (live states, counters, device information) are drawn in the disabled
// text colour, which the coloured page backgrounds wash out; darkens it for one view.
void makeReadOnlyCellsReadable(QAbstractItemView* view);

} // namespace moduleKQ_57K
