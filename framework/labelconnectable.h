#pragma once

#include "connectable.h"

#include <QLabel>

namespace Framework {

// Label showing its item's value; its background is the item's background colour.
class LabelConnectable : public QLabel, public Connectable
{
    Q_OBJECT
public:
    explicit LabelConnectable(QWidget* parent = nullptr);

    void connect(Item* item) override;
    // Room for the text in bold italic, so that a form does not move when the item changes.
    QSize sizeHint() const override;

public slots:
    // Shows the text translated in this class's context.
    void setText(QVariant text);
    void updateState();

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyState(Item::State state);
};

} // namespace Framework
