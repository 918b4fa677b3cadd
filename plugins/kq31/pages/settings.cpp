/*
 * Runs the settings form: check boxes switch their dependent fields on and off, text fields get
 * input patterns, and clock requests leave as signals for the owner to act on. The constructor
 * does the wiring, and the toggle slots then follow the user. Because a box announces only a
 * change of state, setControls exists to bring the fields into step with the boxes in one go. The
 * two clock controls also depend on the configuration source, and a language change renews the
 * texts set from code without touching the chosen clock mode.
 */
#include "settings.h"

#include "ui_settings.h"

#include <QDebug>
#include <QEvent>

namespace moduleKQ_31 {

namespace {

// Whole minutes of one day, in milliseconds.
constexpr qint64 LastMinuteOfDayMs = 86340000;
// The step of the two time fields. The last minute of the day is 1439 of these steps, 1439 * 60000
// = 86340000, which is 23:59, so stepping up from midnight ends exactly on the maximum.
constexpr qint64 MinuteMs = 60000;

// The characters the unit keeps of a name; it stores the letters in capitals.
const char* const NamePattern = "[a-zA-Z0-9-+*/:,_.&! ]{0,15}";
// The PIN may be left empty, while the password pattern below asks for at least one digit.
const char* const PinPattern = "\\d{0,4}";
const char* const PasswordPattern = "\\d{1,4}";

enum TimeSetting
{
    ByHand = 0,
    FromComputer = 1,
};

} // namespace

Settings::Settings(QWidget* parent) : QWidget(parent), ui(new Ui::Settings)
{
    ui->setupUi(this);

    // toggled fires only when a state really changes. A box that already has the value being set
    // stays silent, and its fields then keep their state until setControls runs.
    connect(ui->cbAutoSMSActivated, &QCheckBox::toggled, this, &Settings::cbAutoSMSActivatedChanged);
    connect(ui->cbLimitSMSActivated, &QCheckBox::toggled, this, &Settings::cbLimitSMSActivatedChanged);
    connect(ui->cbCreditActivated, &QCheckBox::toggled, this, &Settings::cbCreditActivatedChanged);

    for (Framework::TimeEditConnectable* time : {ui->cbAutoSMSHH, ui->leCreditHH}) {
        time->setMaximum(LastMinuteOfDayMs);
        time->setMinimum(0);
        time->setStep(MinuteMs);
    }

    ui->leName->setRegularExpression(QLatin1String(NamePattern));
    // What is typed shows as the unit will store it, so that the name read back is the one shown.
    // Queued: the edit itself is still being handed to the item when it is announced.
    QLineEdit* name = ui->leName;
    // The line edit is also the context object, so a queued call still waiting when the edit is
    // destroyed is dropped. setText does not raise textEdited, so the correction cannot start
    // itself again.
    connect(
        name, &QLineEdit::textEdited, name,
        [name] {
            const QString capitals = name->text().toUpper();
            if (capitals == name->text())
                return;
            // setText moves the cursor to the end, which would disturb typing in the middle of a
            // name. The letters the pattern allows are ASCII, so capitals keep the length and the
            // old position still fits.
            const int cursor = name->cursorPosition();
            name->setText(capitals);
            name->setCursorPosition(cursor);
        },
        Qt::QueuedConnection);
    ui->lePINSIM->setRegularExpression(QLatin1String(PinPattern));
    ui->lePassword->setRegularExpression(QLatin1String(PasswordPattern));

    // The unit's password and the SIM PIN show only while their box is ticked.
    maskUntilRevealed(ui->lePassword, ui->chbShowPassword);
    maskUntilRevealed(ui->lePINSIM, ui->chbShowPINSIM);
    retranslatePage();

    connect(ui->pbSetTime, &QPushButton::clicked, this, &Settings::setTime);
    // Connected before the items are added, so the slot already runs while the list is being
    // filled. Nobody outside can be connected to this page's signal during the constructor, so the
    // owner does not hear of this first choice.
    connect(ui->cbNastaveniCasu, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &Settings::nastaveniCasuChanged);

    ui->cbNastaveniCasu->addItem(tr("Ručně"), QStringLiteral("0"));
    ui->cbNastaveniCasu->addItem(tr("Dle PC"), QStringLiteral("1"));
    // Looked up by the stored data, not by the text, which changes with the language.
    ui->cbNastaveniCasu->setCurrentIndex(ui->cbNastaveniCasu->findData(QStringLiteral("1")));
}

Settings::~Settings()
{
    delete ui;
}

QString Settings::helpText()
{
    return tr(
        "Doporučujeme nepoužívat předplacenou SIM kartu. Pokud je použita vždy nastavte Hlídání kreditu SIM");
}

// Masks the field and unticks its box before connecting them, so both start in the hidden state
// whatever the form says. The connection belongs to the edit and ends with it.
void Settings::maskUntilRevealed(QLineEdit* edit, QCheckBox* reveal)
{
    edit->setEchoMode(QLineEdit::Password);
    reveal->setChecked(false);
    connect(reveal, &QCheckBox::toggled, edit,
            [edit](bool shown) { edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password); });
}

void Settings::retranslatePage()
{
    for (QCheckBox* reveal : {ui->chbShowPassword, ui->chbShowPINSIM})
        reveal->setText(tr("Zobrazit"));
}

// Applies the state of the three boxes directly, without waiting for a toggle. The automatic SMS
// state is also emitted, so that listeners catch up even if the box never changed.
void Settings::setControls()
{
    qDebug() << "setControls";
    const bool limit = ui->cbLimitSMSActivated->isChecked();
    const bool autoSms = ui->cbAutoSMSActivated->isChecked();
    const bool credit = ui->cbCreditActivated->isChecked();
    ui->sbLimitSMS->setEnabled(limit);
    ui->sbAutoSMSDD->setEnabled(autoSms);
    ui->cbAutoSMSHH->setEnabled(autoSms);
    setCreditFieldsEnabled(credit);
    emit AutoSMSActivatedChanged(autoSms);
}

// The casts give the braced list a single element type, as the fields are of different widget
// classes.
void Settings::setCreditFieldsEnabled(bool on)
{
    for (QWidget* field : {static_cast<QWidget*>(ui->leCreditCommand), static_cast<QWidget*>(ui->leCreditDD),
                           static_cast<QWidget*>(ui->leCreditHH), static_cast<QWidget*>(ui->sbCreditLowLimit),
                           static_cast<QWidget*>(ui->sbCreditPosition)})
        field->setEnabled(on);
}

// Any source other than SourceOffline counts as online here.
void Settings::setConfigurationSource(ConfigurationSource source)
{
    const bool online = source != SourceOffline;
    // Through the button's item, which the button follows.
    ui->pbSetTime->setEnabled(online);
    ui->cbNastaveniCasu->setEnabled(online);
}

void Settings::setTimeControl(bool enabled)
{
    ui->teCas->setEnabled(enabled);
}

void Settings::cbLimitSMSActivatedChanged(bool on)
{
    ui->sbLimitSMS->setEnabled(on);
}

void Settings::cbAutoSMSActivatedChanged(bool on)
{
    emit AutoSMSActivatedChanged(on);
    ui->sbAutoSMSDD->setEnabled(on);
    ui->cbAutoSMSHH->setEnabled(on);
}

void Settings::cbCreditActivatedChanged(bool on)
{
    qDebug() << "Credit Activated " << on;
    setCreditFieldsEnabled(on);
}

// Only passes the click on; the clock itself is set by whoever listens to setDeviceTime.
void Settings::setTime()
{
    qDebug() << "Nastavit cas!";
    emit setDeviceTime();
    qDebug() << "setDeviceTime emitted.";
}

void Settings::nastaveniCasuChanged(int index)
{
    qDebug() << "Nastaveni casu zmeneno > " << index;
    emit typNastaveniCasuChanged(index);
}

void Settings::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // Texts only: the selected mode stays, so nobody hears a mode change.
        const int byHand = ui->cbNastaveniCasu->findData(QStringLiteral("0"));
        // findData gives -1 for a missing item, so each text is replaced only where its item was
        // found. The lookup does not rely on the items' positions.
        const int fromComputer = ui->cbNastaveniCasu->findData(QStringLiteral("1"));
        if (byHand >= 0)
            ui->cbNastaveniCasu->setItemText(byHand, tr("Ručně"));
        if (fromComputer >= 0)
            ui->cbNastaveniCasu->setItemText(fromComputer, tr("Dle PC"));
        retranslatePage();
    }
    QWidget::changeEvent(event);
}

} // namespace moduleKQ_31
