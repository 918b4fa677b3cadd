#pragma once

#include "modulerecord.h"

#include <QDialog>
#include <QList>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

namespace core {

// Offers the plug-in modules that have a newer version: the user ticks the ones to download,
// reads the change log of the selected one and sets the automatic update check.
class DownloadModuleDialog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(bool AutoUpdate READ autoUpdate WRITE setAutoUpdate NOTIFY AutoAktualizaceChanged)

public:
    explicit DownloadModuleDialog(QWidget* parent = nullptr);
    ~DownloadModuleDialog() override;

    bool autoUpdate() const { return autoUpdateValue; }
    void setAutoUpdate(bool on);
    void setLanguage(const QString& lang) { language = lang; }
    void setVersion(const QString& programVersion) { version = programVersion; }
    void setModules(const QList<ModuleRecord>& modules);
    // The cache file of a change-log address (with its "?lang=").
    QString cacheFile(const QString& address) const;

    // The ticked entries, in row order, once the user accepted.
    QList<ModuleRecord> selectedModules;

signals:
    void AutoAktualizaceChanged(bool state);

public slots:
    void itemSelectionChanged();
    void replyChangeLogFinished(QNetworkReply* reply);
    void acceptClicked();
    void rejectClicked();

private:
    void requestChangeLog(const ModuleRecord& record);
    void showCached(const QString& file);
    QString changeLogAddress(const ModuleRecord& record) const;
    // Row of the selected entry, -1 for none.
    int selectedRow() const;

    QString cacheFolder;
    struct Form;
    Form* ui;
    bool autoUpdateValue = false;
    QString language;
    QNetworkAccessManager* changeLogManager;
    QList<ModuleRecord> offeredModules;
    ModuleRecord currentRecord;
    QString version;
};

} // namespace core
