#pragma once

#include "connectable.h"
#include "timeedit.h"

namespace Framework {

// Duration edit bound to an item holding milliseconds (64-bit).
class TimeEditConnectable : public TimeEdit, public Connectable
{
    Q_OBJECT
public:
    explicit TimeEditConnectable(QWidget* parent = nullptr);

    void connect(Item* item) override;
    void setStep(qint64 step);

signals:
    // Declared for forms that expect it; nothing emits it.
    void valueChanged(QString value);

public slots:
    void changed(qint64 msecs);
    void set(QVariant value);
    void updateState();

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyState(Item::State state);
};

} // namespace Framework
