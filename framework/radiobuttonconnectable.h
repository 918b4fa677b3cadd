#pragma once

#include "connectable.h"

#include <QRadioButton>

namespace Framework {

// Radio button bound to one child of a button group's item; it stands for that child's index.
class RadioButtonConnectable : public QRadioButton, public Connectable
{
    Q_OBJECT
public:
    explicit RadioButtonConnectable(QWidget* parent = nullptr);

    void connect(Item* item) override;
    // The bound item's index among its siblings, 0 when unbound.
    int index() const;

public slots:
    void setText(QVariant text);

protected:
    void changeEvent(QEvent* event) override;
};

} // namespace Framework
