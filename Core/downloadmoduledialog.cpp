/*
 * Lets the user choose which modules to download and read the change log of the highlighted one.
 * setModules fills the list, and each row number is also the index of its record in
 * offeredModules, which the later lookups depend on. Highlighting a row shows its log from the
 * cache folder, or requests it over the network; the reply is checked, stored in the cache and
 * shown from there. Ticking a row is independent of highlighting it, and the ticked rows become
 * selectedModules when the user accepts. The language has to be set before a row is highlighted,
 * because it is part of the address and so of the cache name.
 */
#include "downloadmoduledialog.h"

#include "downloaddialog.h"
#include "downloader.h"
#include "remotetiming.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDebug>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace core {

namespace {
// The change-log address a reply was asked for, kept on the reply.
const char* const changeLogAddressProperty = "morvaneChangeLogAddress";
} // namespace

// The widgets have the dialog as their Qt parent; this struct only keeps pointers to them, filled
// in by the constructor.
struct DownloadModuleDialog::Form
{
    QVBoxLayout* verticalLayout;
    QLabel* lbTitle;
    QListWidget* listWidget;
    QLabel* lbSubtitle;
    QTextBrowser* tbChangelog;
    QDialogButtonBox* buttonBox;
    QCheckBox* cbAktualizace;
};

DownloadModuleDialog::DownloadModuleDialog(QWidget* parent)
    : QDialog(parent), cacheFolder(QStringLiteral(".//tmp")), ui(new Form),
      changeLogManager(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("core__DownloadModuleDialog"));
    setWindowTitle(QString());
    resize(400, 545);
    setMaximumSize(400, 545);
    ui->verticalLayout = new QVBoxLayout(this);
    ui->verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    ui->verticalLayout->setSpacing(3);
    ui->verticalLayout->setContentsMargins(6, 6, 6, 6);

    ui->lbTitle = new QLabel(this);
    ui->lbTitle->setObjectName(QStringLiteral("lbTitle"));
    ui->lbTitle->setText(tr("Program ke stažení") + QStringLiteral(":"));
    ui->verticalLayout->addWidget(ui->lbTitle);

    ui->listWidget = new QListWidget(this);
    ui->listWidget->setObjectName(QStringLiteral("listWidget"));
    ui->verticalLayout->addWidget(ui->listWidget);

    ui->lbSubtitle = new QLabel(this);
    ui->lbSubtitle->setObjectName(QStringLiteral("lbSubtitle"));
    ui->lbSubtitle->setText(tr("Přehled změn:"));
    ui->verticalLayout->addWidget(ui->lbSubtitle);

    ui->tbChangelog = new QTextBrowser(this);
    ui->tbChangelog->setObjectName(QStringLiteral("tbChangelog"));
    ui->verticalLayout->addWidget(ui->tbChangelog);

    ui->buttonBox = new QDialogButtonBox(this);
    ui->buttonBox->setObjectName(QStringLiteral("buttonBox"));
    ui->buttonBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ui->buttonBox->setOrientation(Qt::Vertical);
    ui->buttonBox->setStandardButtons(QDialogButtonBox::Yes | QDialogButtonBox::No);
    ui->buttonBox->setCenterButtons(true);
    ui->buttonBox->button(QDialogButtonBox::Yes)->setText(tr("Stáhnout a aktualizovat"));
    ui->buttonBox->button(QDialogButtonBox::No)->setText(tr("Aktualizovat později"));
    ui->verticalLayout->addWidget(ui->buttonBox);

    ui->cbAktualizace = new QCheckBox(this);
    ui->cbAktualizace->setObjectName(QStringLiteral("cbAktualizace"));
    ui->cbAktualizace->setText(tr("Automatická kontrola aktualizací"));
    ui->verticalLayout->addWidget(ui->cbAktualizace);

    // These two run before acceptClicked and rejectClicked, since direct connections are called in
    // the order they were made. The dialog has therefore already closed when selectedModules is
    // filled: read it after exec() returns, not in a slot on the dialog's own accepted().
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    QMetaObject::connectSlotsByName(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    loadDownloadDialogStyle(this);

    // Queued, so the slot runs from the event loop once the reply's own finished handlers are
    // done, not in the middle of the network code.
    connect(changeLogManager, &QNetworkAccessManager::finished, this,
            &DownloadModuleDialog::replyChangeLogFinished, Qt::QueuedConnection);
    connect(ui->listWidget, &QListWidget::itemSelectionChanged, this,
            &DownloadModuleDialog::itemSelectionChanged);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &DownloadModuleDialog::acceptClicked);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &DownloadModuleDialog::rejectClicked);
}

// Frees only the struct: the widgets and the network manager are children of the dialog, and
// QObject deletes them afterwards.
DownloadModuleDialog::~DownloadModuleDialog()
{
    delete ui;
}

// Emits on each call, even when the value stays the same. A click on the check box itself changes
// neither the value nor emits anything until one of the two buttons is pressed.
void DownloadModuleDialog::setAutoUpdate(bool on)
{
    autoUpdateValue = on;
    ui->cbAktualizace->setChecked(on);
    emit AutoAktualizaceChanged(on);
}

void DownloadModuleDialog::setModules(const QList<ModuleRecord>& modules)
{
    offeredModules.clear();
    ui->listWidget->clear();
    for (int i = 0; i < modules.size(); ++i) {
        const ModuleRecord& record = modules.at(i);
        // A record named Foo with version 1.2 and firmware 3.4 reads "Foo (ver.1.2) + firmware
        // 3.4"; without a firmware address it stays "Foo (ver.1.2)". An empty firmware version
        // would leave a trailing space, which trimmed() removes.
        QString text = record.appName + QStringLiteral(" (ver.") + record.version + QStringLiteral(")");
        // The firmware that comes with a module is named with it.
        if (!record.fwUrl.isEmpty())
            text = tr("%1 + firmware %2").arg(text, record.fwVersion).trimmed();
        auto* item = new QListWidgetItem(text);
        item->setFlags(item->flags() | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        // Entries start ticked, so accepting without touching the list takes all of them.
        item->setCheckState(Qt::Checked);
        ui->listWidget->insertItem(i, item);
        offeredModules << record;
    }
}

// Used both as the request address and as the cache key, so each language of a log has its own
// cached copy: with language "cs" the address ends in "?lang=cs".
QString DownloadModuleDialog::changeLogAddress(const ModuleRecord& record) const
{
    return record.changelog + QStringLiteral("?lang=") + language;
}

// The digest is written as 64 hex digits, so the name has a fixed length and no character of the
// address, such as "/" or "?", can reach it.
QString DownloadModuleDialog::cacheFile(const QString& address) const
{
    // Named by the whole address: logs of different modules may share a file name.
    return cacheFolder + QStringLiteral("//") +
           QString::fromLatin1(
               QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha256).toHex()) +
           QStringLiteral(".html");
}

// The cache folder is relative to the working directory, and a file URL needs the absolute path.
void DownloadModuleDialog::showCached(const QString& file)
{
    ui->tbChangelog->setReadOnly(true);
    ui->tbChangelog->setSource(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
}

int DownloadModuleDialog::selectedRow() const
{
    const QList<QListWidgetItem*> items = ui->listWidget->selectedItems();
    if (items.isEmpty())
        return -1;
    const int row = ui->listWidget->row(items.first());
    // While setModules inserts a row, the list is briefly one longer than offeredModules; a
    // selection change at that moment gives -1 instead of an index past the end.
    return row < offeredModules.size() ? row : -1;
}

void DownloadModuleDialog::itemSelectionChanged()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    QListWidgetItem* item = ui->listWidget->item(row);
    const ModuleRecord& record = offeredModules.at(row);
    qDebug() << "Selected item : " << item->text() << row << record.appName;
    if (record.changelog.isEmpty()) {
        ui->tbChangelog->clear();
        return;
    }
    const QString file = cacheFile(changeLogAddress(record));
    // The folder is tested first because mkdir() returns false for one that already exists. A
    // cached log is shown as it is, without asking the server again.
    if ((QDir(cacheFolder).exists() || QDir().mkdir(cacheFolder)) && QFile::exists(file)) {
        showCached(file);
        return;
    }
    requestChangeLog(record);
}

void DownloadModuleDialog::requestChangeLog(const ModuleRecord& record)
{
    currentRecord = record;
    const QString address = changeLogAddress(record);
    const QByteArray agent = (QStringLiteral("Quorvalen Morvane/") + version).toUtf8();
    QNetworkReply* reply =
        changeLogManager->get(Downloader::makeRequest(QUrl(address, QUrl::TolerantMode), agent));
    // The reply is cached under what it answers: another entry may have been selected meanwhile.
    reply->setProperty(changeLogAddressProperty, address);
    // The same number of milliseconds serves twice: in makeRequest it limits silence, here the
    // whole transfer. A reply over either limit still ends in replyChangeLogFinished, where
    // readReply turns it into an error.
    Downloader::guardReply(reply, Downloader::limits().changeLogBytes,
                           RemoteTiming::current().updateTransferMs);
}

void DownloadModuleDialog::replyChangeLogFinished(QNetworkReply* reply)
{
    qDebug() << "replyFinished";
    QByteArray body;
    QString error;
    // Nothing is cached after an error, so highlighting the entry again sends a new request.
    if (!Downloader::readReply(reply, &body, &error)) {
        qDebug() << "ERROR!" << error;
        reply->deleteLater();
        return;
    }
    qDebug() << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()
             << reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString() << body;
    const QString address = reply->property(changeLogAddressProperty).toString();
    if (!address.isEmpty() && (QDir(cacheFolder).exists() || QDir().mkdir(cacheFolder))) {
        const QString file = cacheFile(address);
        // Replaced as a whole, so that a link planted under the cache name is not followed.
        Downloader::installFile(file, body);
        // Shown only while its entry is the selected one.
        const int row = selectedRow();
        if (QFile::exists(file) && row >= 0 && changeLogAddress(offeredModules.at(row)) == address)
            showCached(file);
    }
    // The reply is released on every way out of this slot, and later rather than at once, since
    // events for it may still be pending.
    reply->deleteLater();
}

void DownloadModuleDialog::acceptClicked()
{
    qDebug() << "Koncime";
    autoUpdateValue = ui->cbAktualizace->isChecked();
    // Cleared first, so accepting a second time does not add the same modules twice.
    selectedModules.clear();
    for (int row = 0; row < ui->listWidget->count(); ++row) {
        if (ui->listWidget->item(row)->checkState() == Qt::Checked)
            selectedModules << offeredModules.at(row);
    }
}

// Declining still takes over the check box, but leaves selectedModules as it was.
void DownloadModuleDialog::rejectClicked()
{
    qDebug() << "Koncime - reject";
    autoUpdateValue = ui->cbAktualizace->isChecked();
}

} // namespace core
