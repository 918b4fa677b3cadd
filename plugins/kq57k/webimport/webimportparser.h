#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

namespace Framework {
class Item;
}

namespace moduleKQ_57K {

// Reads the configuration form page exported by the maker's web service, and KQ-57
// settings files written in the same form, into the KQ-57K parameter tree.
class WebImportParser : public QObject
{
    Q_OBJECT
public:
    WebImportParser() = delete;

    // True when the page was read without error, held at least one key with a value and
    // was applied under `root`; otherwise nothing is applied.
    static bool parse(QByteArray page, Framework::Item* root);
    // Writes the keys it knows into the tree under `root`; may rewrite the values in place.
    static void apply(QHash<QString, QString>& values, Framework::Item* root);
};

} // namespace moduleKQ_57K
