/*
 * Shows the system texts in a two-column table and can compare or replace them as a set. Both
 * operations walk the rows by number and take the text with the same number from a fixed table, so
 * the row order of the model and of both tables must agree. Comparing only reads the model, while
 * replacing writes the value column in all ten rows.
 */
#include "texts.h"

#include "lineeditdelegate.h"
#include "model.h"
#include "readablecells.h"

#include <QDebug>

namespace moduleKQ_57K {

namespace {

enum Column
{
    Description = 0,
    Value = 1
};

// Sizes both tables and bounds both loops. A shorter list of texts would still compile and leave
// null pointers at its end.
constexpr int TextCount = 10;
constexpr int ValueColumnMinimum = 309;

// The unit's own texts, by row.
const char* const FactoryTexts[TextCount] = {
    "PROGRAM OK",
    "PROGRAM ERROR",
    "POWER ON",
    "POWER FAIL",
    "POWER RECOVERY",
    "GSM RECOVERED",
    "DIALING LIMIT WAS REACHED",
    "STATUS:",
    "OK",
    "ERROR",
};

// The texts of the program's language, by row; the unit has no diacritics.
const char* const LocalisedTexts[TextCount] = {
    QT_TRANSLATE_NOOP("moduleKQ_57K::Texts", "PROGRAMOVANI OK"),
    QT_TRANSLATE_NOOP("moduleKQ_57K::Texts", "PROGRAMOVANI CHYBA"),
    QT_TRANSLATE_NOOP("moduleKQ_57K::Texts", "SPUSTENI"),
    QT_TRANSLATE_NOOP("moduleKQ_57K::Texts", "VYPADEK NAPAJENI"),
    QT_TRANSLATE_NOOP("moduleKQ_57K::Texts", "NAPAJENI OBNOVENO"),
    QT_TRANSLATE_NOOP("moduleKQ_57K::Texts", "GSM OBNOVENO"),
    QT_TRANSLATE_NOOP("moduleKQ_57K::Texts", "LIMIT DOSAZEN"),
    QT_TRANSLATE_NOOP("moduleKQ_57K::Texts", "STAV:"),
    QT_TRANSLATE_NOOP("moduleKQ_57K::Texts", "OK"),
    QT_TRANSLATE_NOOP("moduleKQ_57K::Texts", "CHYBA"),
};

} // namespace

Texts::Texts(QAbstractItemModel* model, QWidget* parent) : Framework::TableView(model, parent)
{
    setObjectName(QStringLiteral("moduleKQ_57K::Texts"));
    Framework::makeReadOnlyCellsReadable(this);

    auto* text = new Framework::LineEditDelegate(this);
    setItemDelegateForColumn(Description, text);
    setItemDelegateForColumn(Value, text);

    resizeColumns();
}

QString Texts::helpText()
{
    return tr("Každý text je editovatelný v poli Hodnota. Maximální délka je 30 znaků.");
}

void Texts::resizeColumns()
{
    resizeColumnsToContents();
    if (columnWidth(Value) < ValueColumnMinimum)
        setColumnWidth(Value, ValueColumnMinimum);
}

bool Texts::hasDefaultTexts()
{
    auto* itemModel = qobject_cast<Framework::Model*>(model());
    if (!itemModel)
        return true;
    for (int row = 0; row < TextCount; ++row) {
        // The match is exact, including case, and one differing row decides: "Ok" stored in row 8
        // is not "OK".
        const QString stored = itemModel->data(Value, row, Framework::Model::StoredValueRole).toString();
        if (stored != QLatin1String(FactoryTexts[row]))
            return false;
    }
    return true;
}

void Texts::setLocalisedTexts()
{
    qDebug() << Q_FUNC_INFO;
    auto* itemModel = qobject_cast<Framework::Model*>(model());
    if (!itemModel)
        return;
    // The table holds source strings marked for translation, and tr looks them up only here, so
    // the language in use at the time of the call counts. A string without a translation is
    // written as it stands.
    for (int row = 0; row < TextCount; ++row)
        itemModel->setData(Value, row, tr(LocalisedTexts[row]), Qt::EditRole);
}

} // namespace moduleKQ_57K
