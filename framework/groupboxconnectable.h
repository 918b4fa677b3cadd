#pragma once

#include "connectable.h"

#include <QGroupBox>

namespace Framework {

// Group box whose title is its item's value, coloured by the item's state; it follows the
// item's enabled flag, and with it everything inside it.
class GroupBoxConnectable : public QGroupBox, public Connectable
{
    Q_OBJECT
public:
    explicit GroupBoxConnectable(QWidget* parent = nullptr);

    void connect(Item* item) override;

public slots:
    void setTitleSlot(QVariant title);
    void updateState();

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyState(Item::State state);
};

} // namespace Framework
