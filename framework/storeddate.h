#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace Framework {

class Item;

// A configuration handed to the host for storing carries the date it was stored as its first
// member; readers of the tree ignore it, and a page can say how old the database's record is.
namespace StoredDate {

// The tree's configuration JSON with `date` (UTC) as its first member.
QString jsonToStore(const Item& root, const QDateTime& date);
// The date a stored configuration carries; invalid when it has none.
QDateTime of(const QByteArray& json);

} // namespace StoredDate
} // namespace Framework
