/*
 * Builds the three-button question on the shared question form. Each button stores its own
 * position in code and accepts, so a caller reads the answer from code, not from the accepted
 * result; closing without a button leaves code untouched.
 */
#include "importsavedialog.h"

#include "initialdialog.h"
#include "richtextpushbutton.h"

#include <QEvent>
#include <QLabel>

namespace core {

ImportSaveDialog::ImportSaveDialog(QWidget* parent) : QDialog(parent)
{
    ui.setupUi(this, QStringLiteral("core__ImportSaveDialog"),
               {QStringLiteral("toDeviceButton"), QStringLiteral("toDeviceAndDatabaseButton"),
                QStringLiteral("stornoButton")});
    ui.messageLabel->setText(tr("Byly provedeny změny"));

    const QStringList titles = {tr("Uložit do zařízení"), tr("Uložit do databáze a zařízení"), tr("Storno")};
    // One index picks the title, the button and the answer, so reordering titles also changes what
    // each code means.
    for (int i = 0; i < ui.buttons.size(); ++i) {
        ui.buttons.at(i)->setHtml(RichTextPushButton::titleHtml(titles.at(i)));
        connect(ui.buttons.at(i), &QPushButton::clicked, this, [this, i] {
            code = i;
            accept();
        });
    }

    applyInitialDialogStyle(this);
}

void ImportSaveDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        ui.messageLabel->setText(tr("Byly provedeny změny"));
    QDialog::changeEvent(event);
}

} // namespace core
