#pragma once

#include "tableview.h"
#include "tabwidgetbase.h"

class HierarchicalHeaderView;

namespace Framework {
class CheckBoxDelegate;
class LineEditDelegate;
class Model;
class PushButtonConnectable;
} // namespace Framework

namespace moduleKQ_31 {

// The ten users with their phone numbers and rights.
class Users : public Framework::TableView, public Framework::TabWidgetBase
{
    Q_OBJECT
public:
    explicit Users(QAbstractItemModel* model, QWidget* parent = nullptr);
    ~Users() override;

    QList<QAbstractButton*> buttons() override;
    QString helpText() override;
    void resizeColumns() override;

    // Bound by the plug-in object to the users' service-SMS item.
    Framework::PushButtonConnectable* serviceSmsButton() const { return smsButton; }

public slots:
    void specFunction3(bool on);
    void AutoSMSActivatedChanged(bool on);
    void servisSMSButtonPressed();

signals:
    void servisSMSButtonPressedSignal();

protected:
    void changeEvent(QEvent* event) override;

private:
    // The item model behind the view, also through a proxy; null for any other model.
    Framework::Model* itemModel() const;
    void buildHeaderModel();

    Framework::PushButtonConnectable* smsButton = nullptr;
    Framework::LineEditDelegate* phoneDelegate = nullptr;
    Framework::CheckBoxDelegate* rightsDelegate = nullptr;
    HierarchicalHeaderView* header = nullptr;
};

} // namespace moduleKQ_31
