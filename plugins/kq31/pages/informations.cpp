#include "informations.h"

#include "ui_informations.h"

namespace moduleKQ_31 {

Informations::Informations(QAbstractItemModel*, QWidget* parent) : QWidget(parent), ui(new Ui::Informations)
{
    ui->setupUi(this);
}

Informations::~Informations()
{
    delete ui;
}

QString Informations::helpText()
{
    return tr("Zde naleznete veškeré informace o typu, verzi a stavu zařízení.");
}

void Informations::connectDevice() {}

void Informations::disconnectDevice() {}

} // namespace moduleKQ_31
