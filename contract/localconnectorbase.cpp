/*
 * Gives LocalConnectorBase its constructor and a destructor that logs its own call.
 */
#include "localconnectorbase.h"

#include <QDebug>

namespace Module {

LocalConnectorBase::LocalConnectorBase(QObject* parent) : QObject(parent) {}

LocalConnectorBase::~LocalConnectorBase()
{
    qDebug() << Q_FUNC_INFO;
}

} // namespace Module
