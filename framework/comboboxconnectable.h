#pragma once

#include "connectable.h"

#include <QComboBox>

namespace Framework {

// Combo box bound to an integer item that holds the current index; the entries are the form's.
class ComboBoxConnectable : public QComboBox, public Connectable
{
    Q_OBJECT
public:
    explicit ComboBoxConnectable(QWidget* parent = nullptr);

    void connect(Item* item) override;

public slots:
    void setValue(QVariant index);

protected:
    void changeEvent(QEvent* event) override;
};

} // namespace Framework
