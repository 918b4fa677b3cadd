#pragma once

#include "connectable.h"

#include <QSpinBox>

namespace Framework {

// Spin box bound to an integer item; the item's limits, where it has them, become its range.
class SpinBoxConnectable : public QSpinBox, public Connectable
{
    Q_OBJECT
public:
    explicit SpinBoxConnectable(QWidget* parent = nullptr);

    void connect(Item* item) override;

signals:
    void focusOut();

public slots:
    void updateState();
    void setValue(QVariant value);

protected:
    void changeEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void applyState(Item::State state);
};

} // namespace Framework
