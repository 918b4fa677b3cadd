// The KQ-57K plug-in's event history: the events page of a session, the log read and the
// history export.
#include "configuration.h"
#include "events.h"
#include "historyexport.h"
#include "kq_57k.h"
#include "model.h"
#include "signatureconnect.h"
#include "widget.h"

#include <QDebug>

namespace moduleKQ_57K {

void KQ_57K::addEventsPage(Connector* c)
{
    if (_events || !_configuration || !_widget)
        return;
    _events = new Events(_configuration->eventsModel, _configuration->usersModel, _widget);
    _events->setLanguage(language);
    connectSignature(this, "loadEvents(Framework::Item*)", c, "loadEvents(Framework::Item*)");
    connectSignature(c, "eventsLoaded(bool)", this, "eventsLoaded(bool)");
    connect(_events.data(), &Events::loadEvents, this, qOverload<>(&KQ_57K::loadEvents));
    _widget->addTab(_events, _configuration->events);
    connect(_widget.data(), &Framework::Widget::tabChanged, this, &KQ_57K::onTabChange, Qt::UniqueConnection);
}

void KQ_57K::removeEventsPage()
{
    delete _events.data();
    _events = nullptr;
}

void KQ_57K::loadEvents()
{
    // Without a connector nobody would answer, and the overlay and the stopped table would stay.
    if (!_connector || !_configuration)
        return;
    emit showLoaderSignal(true, tr("Načítání událostí"));
    _configuration->eventsModel->setUpdatesEnabled(false);
    callLink(
        this, &KQ_57K::historyAvaliable, [this] { emit loadEvents(_configuration->events); },
        [this] { eventsLoaded(false); });
}

void KQ_57K::eventsLoaded(bool state)
{
    if (_configuration)
        _configuration->eventsModel->setUpdatesEnabled(true);
    // A read can end after the disconnect has removed the page.
    if (_events)
        _events->updateFilterRange();
    emit showLoaderSignal(false, QString());
    emit historyAvaliable(state);
}

void KQ_57K::onTabChange(int tab)
{
    if (_configuration && tab == _configuration->events->index() && _connector)
        loadEvents();
}

void KQ_57K::exportHistory()
{
    const QAbstractItemModel* model =
        _events ? _events->exportModel() : (_configuration ? _configuration->eventsModel : nullptr);
    if (!model) {
        qDebug() << Q_FUNC_INFO << "no event history";
        return;
    }
    HistoryExport::run(model, _widget, [this](bool show) { emit showLoaderSignal(show, QString()); });
}

} // namespace moduleKQ_57K
