#include "outputs.h"

namespace moduleKQ_31 {

Outputs::Outputs(QAbstractItemModel* model, QWidget* parent) : Framework::TableView(model, parent)
{
    setObjectName(QStringLiteral("moduleKQ_31::Outputs"));
}

Outputs::~Outputs() = default;

QString Outputs::helpText()
{
    return tr("Pokud je výstup využit zvláštní funkcí (např. Termostat), je jeho nastavení nepřístupné. Jeho "
              "nastavení se provádí v příslušné záložce.");
}

void Outputs::resizeColumns() {}

void Outputs::setConfigurationSource(int source)
{
    Framework::TableView::setConfigurationSource(source);
}

QString Outputs::defaultCommandText(int, int)
{
    return {};
}

void Outputs::specFunction1(bool) {}

void Outputs::specFunction2(bool) {}

void Outputs::specFunction3(bool) {}

void Outputs::deviceStatusChanged(moduleKQ_31::KQ31Status) {}

void Outputs::textSMSCommandEdited(int, const QString&) {}

void Outputs::testButtonPressed(int) {}

void Outputs::comboBoxSelectedIndex(int, int) {}

void Outputs::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                          const QVector<int>& roles)
{
    Framework::TableView::dataChanged(topLeft, bottomRight, roles);
}

} // namespace moduleKQ_31
