/*
 * Builds a modal question whose buttons depend on the state flags and leaves the answer in a
 * public field. The constructor picks one message, fills the three buttons and connects them; the
 * two accepting buttons set the answer before closing, so it can be read once the dialog has
 * ended.
 */
#include "configurationsavequery.h"

#include "initialdialog.h"
#include "richtextpushbutton.h"

#include <deviceinfo.h>

#include <QEvent>
#include <QLabel>

namespace core {

ConfigurationSaveQuery::ConfigurationSaveQuery(int flags, QWidget* parent) : QDialog(parent)
{
    // The order of these names fixes the indexes used below to fetch the buttons.
    ui.setupUi(
        this, QStringLiteral("core__ConfigurationSaveQuery"),
        {QStringLiteral("saveButton"), QStringLiteral("ignoreButton"), QStringLiteral("stornoButton")});
    // Stays as the text when none of the flags tested below is set.
    ui.messageLabel->setText(tr("Byly provedeny změny"));
    RichTextPushButton* saveButton = ui.buttons.at(0);
    RichTextPushButton* ignoreButton = ui.buttons.at(1);
    RichTextPushButton* stornoButton = ui.buttons.at(2);

    QString message;
    // Invalid is tested first: with Changed and Invalid both set, the user is told to correct the
    // entries and saving is not offered.
    if (flags & Invalid) {
        message = tr("Nelze provést uložení. Upravte prosím zvýrazněné položky");
        saveButton->hide();
    } else if (flags & Changed) {
        message = tr("Byly provedeny změny v nastavení");
    } else if (flags & NotStored) {
        message = tr("Databáze není uložena");
    }
    if (!message.isEmpty())
        ui.messageLabel->setText(message);

    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    saveButton->setHtml(RichTextPushButton::titleHtml(
        tr("Zapsat změny"), tr("Akce bude pokračovat, jakmile budou změny uloženy")));
    ignoreButton->setHtml(
        RichTextPushButton::titleHtml(tr("Ignorovat"), tr("Akce bude pokračovat, změny se nezapíší")));
    stornoButton->setHtml(RichTextPushButton::titleHtml(tr("Storno"), tr("Akce bude přerušena")));

    connect(saveButton, &QPushButton::clicked, this, [this] {
        code = 0;
        accept();
    });
    connect(ignoreButton, &QPushButton::clicked, this, [this] {
        code = 1;
        accept();
    });
    // Rejecting leaves the code at its initial 2, the same as closing the window.
    connect(stornoButton, &QPushButton::clicked, this, &QDialog::reject);

    applyInitialDialogStyle(this);
}

void ConfigurationSaveQuery::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        ui.messageLabel->setText(tr("Byly provedeny změny"));
    QDialog::changeEvent(event);
}

} // namespace core
