/*
 * Defaults for pages that add no buttons and accept any values.
 */
#include "tabwidgetbase.h"

namespace Framework {

QList<QAbstractButton*> TabWidgetBase::buttons()
{
    return {};
}

bool TabWidgetBase::validate()
{
    return true;
}

} // namespace Framework
