#include "inputs.h"

namespace moduleKQ_31 {

Inputs::Inputs(QAbstractItemModel* model, QWidget* parent) : Framework::TableView(model, parent)
{
    setObjectName(QStringLiteral("moduleKQ_31::Inputs"));
}

Inputs::~Inputs() = default;

QString Inputs::helpText()
{
    return tr(
        "Pokud je vstup využit zvláštní funkcí (např. Měřič spotřeby), je jeho nastavení nepřístupné. Jeho "
        "nastavení se provádí v příslušné záložce.");
}

void Inputs::resizeColumns() {}

void Inputs::specFunction1(bool) {}

void Inputs::specFunction2(bool) {}

void Inputs::specFunction3(bool) {}

void Inputs::textSMSReportEdited(int, const QString&) {}

void Inputs::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                         const QVector<int>& roles)
{
    Framework::TableView::dataChanged(topLeft, bottomRight, roles);
}

} // namespace moduleKQ_31
