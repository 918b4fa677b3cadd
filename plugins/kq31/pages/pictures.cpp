#include "pictures.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used in the global namespace.
static void registerKq31Pictures()
{
    Q_INIT_RESOURCE(kq31pictures);
}

namespace moduleKQ_31 {

void initPagePictures()
{
    registerKq31Pictures();
}

} // namespace moduleKQ_31
