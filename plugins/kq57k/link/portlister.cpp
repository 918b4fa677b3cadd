/*
 * Defines the port lister's virtual destructor out of line, in one place.
 */
#include "portlister.h"

namespace moduleKQ_57K {

PortLister::~PortLister() = default;

} // namespace moduleKQ_57K
