#pragma once

#include <QColor>
#include <QJsonObject>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

namespace Framework {

// One node of a plug-in's parameter tree, built from the plug-in's JSON description.
// Holds a default, a stored (device or database) and a current (edited) value, plus the
// state flags that views colour by. Changed, Invalid and Error rise to the parent.
// Items belong to the GUI thread; the tree is owned through each item's children map.
class Item : public QObject
{
    Q_OBJECT
public:
    enum StateFlag
    {
        Changed = 0x2,
        Invalid = 0x8,
        Error = 0x10,
        Bold = 0x20,
        RowChanged = 0x40,
        HideText = 0x80,
        Silent = 0x100,
        FirstColumnIsHeader = 0x200,
        AutoIncrement = 0x400,
        DoNotTranslate = 0x800,
    };
    Q_DECLARE_FLAGS(State, StateFlag)

    enum Role
    {
        DYNAMIC = 0,
        DYNAMICONLY = 1,
        DYNAMICSTATE = 2,
        STATIC = 3,
        INHERIT = 4,
        NONE = 5
    };

    enum Editable
    {
        EditableYes = 0,
        EditableNo = 1,
        EditableAuto = 2,
        EditableInherit = 3
    };

    // The limit value that means "no limit".
    static constexpr qint64 UnsetLimit = -2147483648LL;

    // A bare item (the root of a plug-in's tree is made this way).
    explicit Item(const QString& name, Item* parent = nullptr, int index = -1);
    // Builds the item and its whole subtree from a description object; the keys it knows
    // are removed from the object.
    Item(const QString& name, Item* parent, QJsonObject& description);
    // The same on a copy of the description.
    Item(const QString& name, Item* parent, const QJsonObject& description);
    // Deep copy of a prototype row into parent at index (a negative index: the next free key).
    Item(Item* prototype, Item* parent, int index);
    ~Item() override;

    // Registers "Framework::Item::State" with the meta-type system (items do it on construction).
    static void registerMetaTypes();

    QVariant value(bool translated = false) const;
    QVariant defaultValue(bool translated = false) const;
    QVariant storedValue() const { return m_storedValue; }
    // Whether the item's own value is marked Changed, apart from what its children hand up.
    bool isChangedItself() const { return m_ownFlags.testFlag(Changed); }
    QString label() const;
    QString hint(bool translated = false) const;
    QString command() const { return m_command; }
    State flags() const { return m_state; }
    int index() const { return m_index; }
    qint64 maximum() const { return m_maximum; }
    qint64 minimum() const { return m_minimum; }
    Item* parentItem() const { return m_parentItem; }
    int rowCount() const { return m_rowCount; }
    const QMap<int, Item*>& children() const { return m_children; }
    // Grows whenever children are added, replaced or removed: an index kept over the children
    // knows from it that it has gone stale.
    quint64 childrenRevision() const { return m_childrenRevision; }
    QColor textColor() const { return m_textColor; }
    QColor backgroundColor() const { return m_backgroundColor; }
    bool isEnabled() const { return m_enabled; }

    // Effective role: the own role, else the children role handed down by the parent.
    // An inheriting item without parent settles on NONE.
    Role role() const;
    Role childrenRole() const;
    // Effective editability; an item without parent is always EditableYes.
    Editable editable() const;
    // Writes the item's own editability (EditableInherit to follow the parent again).
    void setEditable(Editable editable);

    void setTextColor(const QColor& color);
    void setBackgroundColor(const QColor& color);
    void setFlags(State state);
    void setEnabled(bool enabled);
    void setIndex(int index);
    void addChild(Item* child, int index);
    void setParentItem(Item* parent, int index);

    // Stored and current value together (device and database data); not marked Changed.
    void setValue(const QVariant& value);
    // Current value only; Changed compares with the default value.
    void setCurrentValueAgainstDefault(const QVariant& value);
    void setValue(const QVariant& value, bool asCurrent);
    void validate(bool compareToDefault);
    // Marks the item's own value Changed also where it equals the stored one, until it is
    // validated again: an edit that a read cannot confirm.
    void markChanged();
    // Mode 0 reverts every current value to the stored one; mode 1 loads the defaults as stored
    // and current values, every one marked; mode 2 makes the defaults current values only, marked
    // where they differ from the stored ones (an import starts so: what the unit holds stays).
    void reset(int mode);
    // Makes the edits the stored values (after the device accepted them).
    void apply();
    // Gives every column of a table item n rows (at least one).
    void setRowCount(int count);

    // Configuration JSON: the text of the item's children, the item's own object, and the reader.
    QString toJsonString() const;
    QJsonObject toJsonObject() const;
    // Returns how many items changed their current value in plain mode.
    int fromJson(const QJsonObject& object, bool asStored, bool asCurrentAgainstDefault);

    // The JSON number rule of descriptions and configurations: an integral number becomes an
    // int (qint64 outside 32 bits), any other number a double, taken exactly.
    static QVariant numberFromJson(double number);
    // A description or configuration value in its QVariant form (numbers by the rule above).
    static QVariant variantFromJson(const QJsonValue& value);

signals:
    void stateChanged();
    void valueChanged(QVariant value);
    void enabled(bool enabled);
    void rowsAboutToBeAdded(int before, int after);
    void rowsAdded();
    void rowsAboutToBeRemoved(int before, int after);
    void rowsRemoved();
    // Rows made while shorter columns were filled up to the longest one, which no row
    // announcement covers; views wire those cells like announced ones.
    void rowsFilledUp();

public slots:
    bool setCurrentValue(QVariant value);
    bool setCurrentValue(QVariant value, bool compareToDefault);
    void childStateChanged();

private:
    void build(const QString& name, Item* parent, QJsonObject& description);
    void readDescription(QJsonObject& description);
    void makeRowClones();
    // The key after the largest one, or -1 when the largest key is already the biggest int.
    int nextFreeKey() const;
    static void assertOwnThread(const QObject* object);

    // Changed, Invalid and Error of an item are what it set on itself joined with what any
    // of its non-Silent children carry. The children's part is kept as counts, so that a
    // change costs the same however many siblings an item has.
    void childStateChanged(Item* child);
    State contribution() const;
    State childFlags() const;
    void noteChild(Item* child);
    void forgetChild(Item* child);
    void recountChildren();
    // Rebuilds the propagated flags from the own part and the counts.
    void refreshPropagated();
    // The children in the order of their names.
    const QVector<Item*>& childrenByName() const;
    // Adds every child's object under its name, in the order of the names.
    void writeChildren(QJsonObject& object) const;
    // Writes the item's object as indented JSON text at that depth; without its own members
    // only the children (the text of toJsonString).
    void writeJsonText(QByteArray& json, int indent, bool withOwnMembers) const;

    QVariant m_currentValue;
    QVariant m_storedValue;
    QVariant m_defaultValue;
    QString m_label;
    State m_state;
    QColor m_textColor;
    QColor m_backgroundColor;
    QMap<int, Item*> m_children;
    quint64 m_childrenRevision = 0;
    QString m_command;
    QString m_hint;
    int m_index = -1;
    qint64 m_maximum = UnsetLimit;
    qint64 m_minimum = UnsetLimit;
    Item* m_parentItem = nullptr;
    // Resolved and written back on first use when the item has no parent.
    mutable Role m_ownRole = INHERIT;
    mutable Role m_ownChildrenRole = INHERIT;
    bool m_enabled = true;
    mutable Editable m_ownEditable = EditableInherit;
    int m_rowCount = 0;
    // The item's own share of Changed, Invalid and Error.
    State m_ownFlags;
    // What this item last contributed to its parent's counts.
    State m_reported;
    int m_changedChildren = 0;
    int m_invalidChildren = 0;
    int m_errorChildren = 0;
    // The children in the order of their names, while m_byNameValid.
    mutable QVector<Item*> m_byName;
    mutable bool m_byNameValid = false;
};

} // namespace Framework

Q_DECLARE_OPERATORS_FOR_FLAGS(Framework::Item::State)
Q_DECLARE_METATYPE(Framework::Item::State)
