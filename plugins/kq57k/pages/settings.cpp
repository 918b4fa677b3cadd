/*
 * Runs the settings form: it restricts input by pattern, enables fields according to other fields,
 * and keeps the communication radio buttons in step with two hidden check boxes. Enabling rules go
 * through setAllowed, which stores them, and enforce, which joins them with the state of the bound
 * item; eventFilter repeats the latter when something else enables or disables the widget. Radio
 * buttons and check boxes update each other, and choosingCommunication keeps that from running in
 * a circle. Clock commands leave as signals.
 */
#include "settings.h"

#include "configuration.h"
#include "connectable.h"
#include "item.h"
#include "ui_settings.h"

#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QScopedValueRollback>

namespace moduleKQ_57K {

namespace {

// The values are positions in the combo box, so the order must match the texts added in
// fillTimeSources.
enum TimeSource
{
    ByHand = 0,
    FromGsm = 1,
    FromComputer = 2
};

// From 2 to 30 characters of any kind except line breaks; an empty code does not match.
const char* const ProgrammingCodePattern = "^.{2,30}$";
// Empty, or digits with an optional plus in front: "+123" matches, while "+" alone and "12 3" do
// not.
const char* const ServiceNumberPattern = "(^$|^\\+?\\d+$)";
// Empty or exactly four digits.
const char* const PinPattern = "^(\\d{4,4})?$";

} // namespace

Settings::Settings(QWidget* parent) : QWidget(parent), ui(new Ui::Settings)
{
    ui->setupUi(this);
    fillTimeSources();

    ui->programmingCode->setRegularExpression(QLatin1String(ProgrammingCodePattern));
    ui->serviceNumber1->setRegularExpression(QLatin1String(ServiceNumberPattern));
    ui->serviceNumber2->setRegularExpression(QLatin1String(ServiceNumberPattern));
    ui->pinCode->setRegularExpression(QLatin1String(PinPattern));

    maskUntilRevealed(ui->programmingCode, ui->programmingCodeReveal);
    maskUntilRevealed(ui->password, ui->passwordReveal);
    maskUntilRevealed(ui->pinCode, ui->pinCodeReveal);

    // The unit's two switches follow the radio buttons; the user never sees them.
    ui->gprsEnabled->hide();
    ui->remoteLogEnabled->hide();

    // These starting rules are stored before the signals are connected. commandChanged later opens
    // position, period and minimum once a command is present, and gprsEnableChanged opens the
    // three access fields.
    for (QWidget* widget : {static_cast<QWidget*>(ui->position), static_cast<QWidget*>(ui->period),
                            static_cast<QWidget*>(ui->minimum), static_cast<QWidget*>(ui->apn),
                            static_cast<QWidget*>(ui->username), static_cast<QWidget*>(ui->password),
                            static_cast<QWidget*>(ui->dateTimeEdit)})
        setAllowed(widget, false);
    setAllowed(ui->dst, true);

    connect(ui->command, &QLineEdit::textChanged, this, &Settings::commandChanged);
    connect(ui->gprsEnabled, &QCheckBox::toggled, this, &Settings::gprsEnableChanged);
    connect(ui->gprsEnabled, &QCheckBox::toggled, this, &Settings::remoteCommunicationTypeChanged);
    connect(ui->remoteLogEnabled, &QCheckBox::toggled, this, &Settings::remoteCommunicationTypeChanged);
    connect(ui->timeSourceComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &Settings::timeSourceChanged);
    connect(ui->dateTimeEdit, &Framework::DateTimeEditConnectable::focusIn, this, &Settings::stopTimeUpdates);
    connect(ui->dateTimeEdit, &Framework::DateTimeEditConnectable::focusOut, this,
            &Settings::startTimeUpdates);
    connect(ui->buttonGroup, qOverload<QAbstractButton*, bool>(&QButtonGroup::buttonToggled), this,
            &Settings::communicationButtonToggled);
    connect(ui->saveTimeButton, &QPushButton::clicked, this, &Settings::setTimeClicked);
}

Settings::~Settings()
{
    // The widgets are children of the page and are freed by Qt; ui only holds pointers to them and
    // needs its own delete.
    delete ui;
}

QString Settings::helpText()
{
    return tr("Nikdy nenechávejte programovací heslo v původní podobě (%1).")
        .arg(Configuration::factoryProgrammingCode());
}

void Settings::maskUntilRevealed(QLineEdit* edit, QCheckBox* reveal)
{
    edit->setEchoMode(QLineEdit::Password);
    reveal->setChecked(false);
    // The field is the context object, so the connection ends with it and the lambda cannot run on
    // a deleted field.
    connect(reveal, &QCheckBox::toggled, edit,
            [edit](bool shown) { edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password); });
}

void Settings::fillTimeSources()
{
    // Clearing and refilling moves the index and would run timeSourceChanged, so signals are
    // blocked. The choice survives a change of language: 2 stays 2, and -1 from an empty box
    // becomes 0.
    const QSignalBlocker blocker(ui->timeSourceComboBox);
    const int index = ui->timeSourceComboBox->currentIndex();
    ui->timeSourceComboBox->clear();
    ui->timeSourceComboBox->addItems({tr("Ručně"), tr("Z GSM sítě"), tr("Dle PC")});
    ui->timeSourceComboBox->setCurrentIndex(index < 0 ? 0 : index);
}

void Settings::setAllowed(QWidget* widget, bool allowed)
{
    // The filter is installed once, at the first rule for a widget. The rule must be stored before
    // enforce reads it.
    if (!allowedByRule.contains(widget))
        widget->installEventFilter(this);
    allowedByRule.insert(widget, allowed);
    enforce(widget);
}

void Settings::enforce(QWidget* widget)
{
    bool allowed = allowedByRule.value(widget, true);
    // Binding and the item's own enabling act on the widget directly; the rule holds over both.
    if (auto* bound = dynamic_cast<Framework::Connectable*>(widget); bound && bound->item) {
        // A rule can only narrow what the item permits: an allowed field stays disabled while its
        // item is disabled or set to EditableNo.
        const Framework::Item* item = bound->item;
        allowed = allowed && item->isEnabled() && item->editable() != Framework::Item::EditableNo;
    }
    // WA_ForceDisabled tells whether the widget itself was disabled, whereas isEnabled would also
    // reflect a disabled parent. setEnabled sends another EnabledChange, which comes back through
    // eventFilter; the comparison ends that round because the state then already agrees.
    const bool enabledNow = !widget->testAttribute(Qt::WA_ForceDisabled);
    if (enabledNow != allowed)
        widget->setEnabled(allowed);
}

bool Settings::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && allowedByRule.contains(widget))
            enforce(widget);
    }
    return QWidget::eventFilter(watched, event);
}

void Settings::commandChanged()
{
    const bool on = !ui->command->text().isEmpty();
    setAllowed(ui->position, on);
    setAllowed(ui->period, on);
    setAllowed(ui->minimum, on);
}

void Settings::gprsEnableChanged(bool on)
{
    setAllowed(ui->apn, on);
    setAllowed(ui->username, on);
    setAllowed(ui->password, on);
}

void Settings::timeSourceChanged(int index)
{
    // Setting by hand opens both the date field and dst, GSM closes both, and the computer's time
    // closes only the date field.
    setAllowed(ui->dateTimeEdit, index == ByHand);
    if (index != ByHand)
        emit startTimeUpdates();
    setAllowed(ui->dst, index != FromGsm);
}

void Settings::setTimeClicked()
{
    QDateTime time;
    // The GSM choice falls to the default branch and leaves the time null.
    switch (ui->timeSourceComboBox->currentIndex()) {
    case ByHand:
        time = ui->dateTimeEdit->dateTime();
        break;
    case FromComputer:
        time = QDateTime::currentDateTime();
        break;
    default:
        break;
    }
    emit setTime(time);
    emit startTimeUpdates();
}

void Settings::communicationButtonToggled(QAbstractButton* button, bool checked)
{
    // When the choice moves within an exclusive group, the button losing the check reports a
    // toggle as well as the one gaining it. Only the latter acts.
    if (!checked)
        return;
    const bool remote = button == ui->communicationRemote;
    const bool cloud = button == ui->communicationCloud;
    {
        // The switches must not pick a radio button of their own half way.
        const QScopedValueRollback<bool> guard(choosingCommunication, true);
        // For cloud, the first call leaves GPRS on with the log still off, which would read as
        // remote; the guard hides that step. gprsEnableChanged is not guarded and still opens the
        // access fields.
        ui->gprsEnabled->setChecked(remote || cloud);
        ui->remoteLogEnabled->setChecked(cloud);
    }
}

void Settings::remoteCommunicationTypeChanged()
{
    if (choosingCommunication)
        return;
    const bool gprs = ui->gprsEnabled->isChecked();
    const bool log = ui->remoteLogEnabled->isChecked();
    // GPRS decides first: when it is off the result is none, whatever the log switch says. When it
    // is on, the log switch separates cloud from remote.
    const bool none = !gprs;
    const bool cloud = gprs && log;
    const bool remote = gprs && !log;
    // The checked one last: an exclusive group refuses to uncheck its checked button.
    for (auto [button, on] : {std::pair<QAbstractButton*, bool>{ui->communicationNone, none},
                              {ui->communicationRemote, remote},
                              {ui->communicationCloud, cloud}}) {
        if (!on)
            button->setChecked(false);
    }
    // Checking a button that was not checked runs communicationButtonToggled, which sets the
    // switches to match. Turning GPRS off while cloud is chosen therefore turns the log off too.
    if (none)
        ui->communicationNone->setChecked(true);
    else if (remote)
        ui->communicationRemote->setChecked(true);
    else
        ui->communicationCloud->setChecked(true);
}

void Settings::retranslatePage()
{
    fillTimeSources();
    ui->communicationCloud->setText(tr("MyQUORVALEN"));
    for (QCheckBox* reveal : {ui->programmingCodeReveal, ui->passwordReveal, ui->pinCodeReveal})
        reveal->setText(tr("Zobrazit"));
}

void Settings::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslatePage();
    QWidget::changeEvent(event);
}

} // namespace moduleKQ_57K
