#pragma once

#include "connectable.h"

#include <QPushButton>

namespace Framework {

// Push button labelled by its item's value; the page handles its clicks. It follows the
// item's enabled flag, and setEnabled() of a bound button goes through the item.
class PushButtonConnectable : public QPushButton, public Connectable
{
    Q_OBJECT
public:
    explicit PushButtonConnectable(QWidget* parent = nullptr);

    void connect(Item* item) override;
    // Hides QWidget::setEnabled: bound, it sets the item's enabled flag, which the button follows.
    void setEnabled(bool enabled);

public slots:
    void updateState();

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyState(Item::State state);
};

} // namespace Framework
