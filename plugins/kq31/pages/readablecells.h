#pragma once

class QAbstractItemView;

namespace moduleKQ_31 {

// Read-only cells (positions, function names, live values) are drawn with the disabled text
// colour, which is too pale to read on the pages' backgrounds; give them a darker one.
void makeReadOnlyCellsReadable(QAbstractItemView* view);

} // namespace moduleKQ_31
