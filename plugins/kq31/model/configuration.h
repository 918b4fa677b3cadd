#pragma once

#include "deviceinfo.h"
#include "item.h"
#include "kq31config.h"
#include "markededits.h"
#include "valuesnapshot.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

namespace Framework {
class Model;
}

namespace moduleKQ_31 {

// The KQ-31 parameter tree, built from the embedded description, with one table model per
// table page. Moves configurations into and out of the tree: device reads and writes
// (through the link, by signal), the configuration the host stored, and imports. GUI thread.
class Configuration : public QObject
{
    Q_OBJECT
public:
    // `ok` receives whether the description was read; only then do the models exist.
    explicit Configuration(bool* ok, QObject* parent = nullptr,
                           const QString& descriptionPath = QStringLiteral(":/KQ31.json"));
    ~Configuration() override;

    // The unit's factory password, a plug-in setting (group "KQ-31"); new configurations get it.
    static QString defaultPassword();
    // The item itself or its first descendant of that name; null for none or for no item.
    static Framework::Item* findItem(Framework::Item* top, const QString& name);

    Framework::Item* topItem() { return &root; }
    Framework::Model* usersModel() const { return m_usersModel; }
    Framework::Model* inputsModel() const { return m_inputsModel; }
    Framework::Model* outputsModel() const { return m_outputsModel; }
    Framework::Model* informationsModel() const { return m_informationsModel; }
    Framework::Model* eventsModel() const { return m_eventsModel; }
    Framework::Item* usersItem() const { return m_usersItem; }
    Framework::Item* serviceSmsItem() const { return m_serviceSmsItem; }
    Framework::Item* inputsItem() const { return m_inputsItem; }
    Framework::Item* outputsItem() const { return m_outputsItem; }
    Framework::Item* thermometerItem() const { return m_thermometerItem; }
    Framework::Item* thermostatItem() const { return m_thermostatItem; }
    Framework::Item* counterItem() const { return m_counterItem; }
    Framework::Item* settingsItem() const { return m_settingsItem; }
    Framework::Item* informationsItem() const { return m_informationsItem; }
    Framework::Item* eventsItem() const { return m_eventsItem; }

    void setConfigurationSource(ConfigurationSource source);
    ConfigurationSource configurationSource() const { return source; }
    void setDynamicConfiguration(const QByteArray& json);
    void setImportData(const QByteArray& data, const QString& filter);
    void load();
    bool applyDynamicConfiguration(bool* differs);
    void saveToDevice();
    bool importConfiguration();
    QStringList importFilters() const;
    void revert();
    // After a read that failed before anything of the unit was shown: the stored configuration
    // as the tree's stored values, unmarked; false when there is none.
    bool showStoredConfiguration();
    // Leaving the import view: the tree goes back to what it held before the import.
    void leaveImport();
    // The history view puts the stored configuration over the tree; leaving it puts back what the
    // tree held before, edits included.
    void enterHistory();
    void leaveHistory();
    void retranslate();
    void setEditable(bool editable);
    // Marked edits stay current and marked over the next read of the unit (a connection made
    // again reads it); the import or history shown is left first, none of it is an edit.
    void keepEditsOverNextRead();
    // The edits kept for the next read are dropped: that read does not come.
    void forgetKeptEdits() { keptEdits.clear(); }
    // The user discarded the edits, those of a write the unit did not take too.
    void discardEdits()
    {
        keptEdits.clear();
        keptEdits.forgetUnconfirmed();
    }
    // The tree's JSON for the host to store, with the date and time of now as the storing date.
    QString jsonToStore() const;
    // When the host stored the configuration it handed over last; invalid when it does not say.
    QDateTime storedDate() const;
    // Whether the last device write failed (its edits were kept in the tree).
    bool lastSaveFailed() const { return saveFailed; }
    // Whether the tree differs from the device in real configuration: items that are not
    // silent and not live values of the information table.
    bool configurationChanged() const;

signals:
    void loadSignal(Framework::Item* topItem);
    void saveSignal(Framework::Item* topItem);
    void configurationLoaded(bool ok, bool differs);
    void configurationSaved();
    void dataImported(moduleKQ_31::KQ31_Config config, Framework::Item* topItem);
    void importDataError(QString message);

public slots:
    void loaded(bool ok);
    void saved(bool ok);

private:
    bool readDescription(const QString& path);
    void linkIn2Delays();
    void setUpdatesEnabled(bool on);
    void finishLoad(bool ok);

    Framework::Model* m_outputsModel = nullptr;
    Framework::Model* m_inputsModel = nullptr;
    Framework::Model* m_usersModel = nullptr;
    Framework::Model* m_informationsModel = nullptr;
    Framework::Model* m_eventsModel = nullptr;
    Framework::Model* m_thermometerModel = nullptr;
    Framework::Model* m_thermostatModel = nullptr;
    Framework::Model* m_counterModel = nullptr;
    Framework::Item root;
    Framework::Item* m_usersItem = nullptr;
    Framework::Item* m_inputsItem = nullptr;
    Framework::Item* m_outputsItem = nullptr;
    Framework::Item* m_thermometerItem = nullptr;
    Framework::Item* m_thermostatItem = nullptr;
    Framework::Item* m_counterItem = nullptr;
    Framework::Item* m_settingsItem = nullptr;
    Framework::Item* m_informationsItem = nullptr;
    Framework::Item* m_eventsItem = nullptr;
    Framework::Item* m_serviceSmsItem = nullptr;
    QByteArray dynamicConfiguration;
    QByteArray importData;
    QString importFilter;
    ConfigurationSource source = SourceNone;
    KQ31_Config importedConfig;
    // The marked edits at a failed write or a new connection; put back over the next read, so
    // that they, and nothing else of the tree before, stay marked. Those of a write the unit did
    // not take stay marked over every read until a write it took.
    Framework::MarkedEdits keptEdits;
    bool saveFailed = false;
    // The tree before the import shown now; empty outside the import view.
    Framework::ValueSnapshot beforeImport;
    // The tree before the history view shown now; empty outside it.
    Framework::ValueSnapshot beforeHistory;
};

} // namespace moduleKQ_31
