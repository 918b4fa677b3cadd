#pragma once

#include "connectable.h"

#include <QCheckBox>

namespace Framework {

// Check box bound to a bool item; its text is the item's label when that is not empty.
class CheckBoxConnectable : public QCheckBox, public Connectable
{
    Q_OBJECT
public:
    explicit CheckBoxConnectable(QWidget* parent = nullptr);

    void connect(Item* item) override;
    // Leaves room for the bold italic text of a changed item, so that a form does not move.
    QSize sizeHint() const override;

public slots:
    void setEditedState();
    void setValue(QVariant value);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyState(Item::State state);
};

} // namespace Framework
