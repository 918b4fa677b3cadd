#pragma once

#include "configuration.h"
#include "item.h"
#include "model.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTest>

namespace kq57kpagestest {

// The real parameter tree and its models, as the device object builds them.
struct Tree
{
    Tree() : configuration(&complete) {}

    // A cell of a section model, by model column and row.
    Framework::Item* cell(Framework::Model* model, int column, int row) const
    {
        return model->item(column, row);
    }

    // The configuration JSON of the tree read into a fresh tree, as the host stores and
    // reads it back: the value a cell has there.
    QVariant afterJson(Framework::Model* moduleKQ_57K::Configuration::*model, int column, int row) const
    {
        bool ok = false;
        moduleKQ_57K::Configuration fresh(&ok);
        const QJsonDocument json = QJsonDocument::fromJson(configuration.topItem.toJsonString().toUtf8());
        fresh.topItem.fromJson(json.object(), true, false);
        return (fresh.*model)->item(column, row)->value();
    }

    bool complete = false;
    moduleKQ_57K::Configuration configuration;
};

// Types text into the cell's editor, as a user does, and commits it with Enter.
inline bool typeIntoCell(QAbstractItemView& view, const QModelIndex& index, const QString& text)
{
    view.setCurrentIndex(index);
    view.edit(index);
    auto* editor = qobject_cast<QLineEdit*>(view.indexWidget(index));
    if (!editor)
        return false;
    editor->selectAll();
    // Key by key, letters beyond ASCII too.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits the editor's text from a queued call.
    QCoreApplication::processEvents();
    return true;
}

} // namespace kq57kpagestest

namespace kq57kpagestest {

// The first item of that object name below root, depth first.
inline Framework::Item* named(const Framework::Item* root, const QString& name)
{
    for (Framework::Item* child : root->children()) {
        if (child->objectName() == name)
            return child;
        if (Framework::Item* found = named(child, name))
            return found;
    }
    return nullptr;
}

// Every item below root, depth first.
inline QList<Framework::Item*> allBelow(const Framework::Item* root)
{
    QList<Framework::Item*> items;
    for (Framework::Item* child : root->children())
        items << child << allBelow(child);
    return items;
}

} // namespace kq57kpagestest
