#pragma once

#include "item.h"
#include "valuesnapshot.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

namespace Framework {
class Model;
}

namespace moduleKQ_57K {

// The KQ-57K parameter tree, built from its embedded description, with one table
// model per table page. Moves whole configurations into and out of the tree: device
// reads and writes (through the connector, by signal), the stored configuration of
// the host's database, and imported files. Lives in the GUI thread.
class Configuration : public QObject
{
    Q_OBJECT
public:
    // `ok` receives whether the description was read completely; only then do the
    // models exist. The description path is the embedded one except in tests.
    explicit Configuration(bool* ok, QObject* parent = nullptr,
                           const QString& descriptionPath = QStringLiteral(":/KQ57K.json"));
    ~Configuration() override;

    void setSource(int source);
    void setDynamicConfiguration(QByteArray text);
    void setImportedConfiguration(QByteArray data, QString filter);
    void load();
    void reloadFromDevice();
    // A read asked of the link (load() with a unit, reloadFromDevice()) that loaded() has not
    // answered yet.
    bool readUnanswered() const { return readAsked; }
    // Puts the stored configuration over the tree as current values. `differs`: whether it holds
    // a value other than what the tree stores, the unit's values, whatever the user edited.
    bool applyDynamicConfiguration(bool* differs);
    bool importConfiguration();
    QStringList importFilters() const;
    void revert();
    // After a read that failed before anything of the unit was shown: the stored configuration
    // as the tree's stored values, unmarked; false when there is none.
    bool showStoredConfiguration();
    // Entering the history or import view: the tree as "Aktuální" left it is kept (once, so
    // that a switch between the two views keeps the first).
    void enterView();
    // Back to "Aktuální": the tree goes back to what it held before the history or the import
    // was shown; edits made there are kept. Nothing happens outside those views.
    void leaveView();
    void save();
    void setEditable(bool editable);
    // Switches the table models' updates on again, which repaints every table.
    void enableModelUpdates() { setUpdatesEnabled(true); }

    // Built-in codes live in the host's settings (group "KQ-57K"), their factory
    // values being the defaults; the tree's defaults are taken from here.
    static QString factoryProgrammingCode();
    static QString defaultApnUser();
    static QString defaultApnPassword();

    Framework::Model* textsModel = nullptr;
    Framework::Model* outputsModel = nullptr;
    Framework::Model* inputsModel = nullptr;
    Framework::Model* usersModel = nullptr;
    Framework::Model* informationsModel = nullptr;
    Framework::Model* eventsModel = nullptr;
    Framework::Item topItem;
    Framework::Item* users = nullptr;
    Framework::Item* inputs = nullptr;
    Framework::Item* outputs = nullptr;
    Framework::Item* settings = nullptr;
    Framework::Item* texts = nullptr;
    Framework::Item* informations = nullptr;
    Framework::Item* events = nullptr;
    QByteArray dynamicConfiguration;
    QByteArray importedConfiguration;
    QString importFilter;
    // No device until the device object says otherwise.
    int source = 2;
    bool deviceOnly = false;
    // The last load found the stored configuration different from what the unit holds; set
    // before configurationLoaded() is emitted.
    bool storedDiffers = false;

signals:
    void loadSignal(Framework::Item* topItem);
    void saveSignal(Framework::Item* topItem);
    void configurationLoaded(bool ok);
    void deviceLoaded(bool ok);
    void configurationSaved(bool ok);
    void configurationDiffers();

public slots:
    void loaded(bool ok);
    void saved(bool ok);

private:
    bool loadDescription(const QString& path);
    // Switches the five configuration models; the events model is switched by its page.
    void setUpdatesEnabled(bool on);

    bool readAsked = false;

    // The tree before the history or import shown now; empty in "Aktuální".
    Framework::ValueSnapshot beforeView;
};

} // namespace moduleKQ_57K
