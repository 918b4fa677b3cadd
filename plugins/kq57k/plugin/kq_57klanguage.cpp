// The plug-in object's language change: the tabs and live values follow the program's
// language, and the unit's own texts may be switched to it.
#include "configuration.h"
#include "events.h"
#include "kq_57k.h"
#include "widget.h"

#include <QDebug>
#include <QMessageBox>

namespace moduleKQ_57K {

void KQ_57K::languageChanged()
{
    // Without a model there are no pages to localise and nothing to ask the unit.
    if (!_configuration) {
        qDebug() << "Language changed without a configuration model";
        return;
    }
    if (QMessageBox::question(nullptr, tr("Otázka"), tr("Chcete změnit jazyk komunikátoru?"),
                              QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        localiseTexts(true);
    if (_widget)
        _widget->retranslate(&_configuration->topItem);
    if (_showingStored)
        showStoredNotice(true);
    if (_events)
        _events->setLanguage(language);
    emit requestPing(true);
    _configuration->enableModelUpdates();
}

} // namespace moduleKQ_57K
