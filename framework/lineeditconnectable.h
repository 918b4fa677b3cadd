#pragma once

#include "connectable.h"
#include "lineedit.h"

namespace Framework {

// Line edit bound to a text item. Every change of the text becomes the item's current value;
// with a regular expression, a text in which the pattern is found nowhere marks the item Error.
class LineEditConnectable : public LineEdit, public Connectable
{
    Q_OBJECT
public:
    explicit LineEditConnectable(QWidget* parent = nullptr);

    void connect(Item* item) override;

public slots:
    void updateState();
    // Replaces the text and keeps the cursor where it was.
    void setText(QVariant text);
    void textChanged(QString text);

protected:
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void applyState(Item::State state);
};

} // namespace Framework
