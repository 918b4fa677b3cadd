#pragma once

#include "configuration.h"
#include "item.h"
#include "model.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace kq31pagestest {

// The real parameter tree and its models, as the plug-in object builds them, holding a new
// configuration (offline, nothing stored).
struct Tree
{
    Tree()
    {
        configuration = std::make_unique<moduleKQ_31::Configuration>(&complete);
        configuration->setConfigurationSource(SourceOffline);
        configuration->load();
    }

    moduleKQ_31::Configuration* operator->() const { return configuration.get(); }

    // The configuration JSON of the tree, read into a fresh tree as the host stores and reads
    // it back: the value the cell has there.
    QVariant afterJson(Framework::Model* (moduleKQ_31::Configuration::*model)() const, int column,
                       int row) const
    {
        bool ok = false;
        moduleKQ_31::Configuration fresh(&ok);
        fresh.topItem()->fromJson(json(), true, false);
        return (fresh.*model)()->item(column, row)->value();
    }

    QJsonObject json() const
    {
        return QJsonDocument::fromJson(configuration->topItem()->toJsonString().toUtf8()).object();
    }

    bool complete = false;
    std::unique_ptr<moduleKQ_31::Configuration> configuration;
};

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

// The item at a path of object names below root ("gbPasswords/lName/leName").
inline Framework::Item* at(const Framework::Item* root, const QString& path)
{
    const Framework::Item* item = root;
    for (const QString& name : path.split(QLatin1Char('/'))) {
        const Framework::Item* next = nullptr;
        for (const Framework::Item* child : item->children()) {
            if (child->objectName() == name)
                next = child;
        }
        if (!next)
            return nullptr;
        item = next;
    }
    return const_cast<Framework::Item*>(item);
}

// Every item below root, depth first.
inline QList<Framework::Item*> allBelow(const Framework::Item* root)
{
    QList<Framework::Item*> items;
    for (Framework::Item* child : root->children())
        items << child << allBelow(child);
    return items;
}

// Types text into a line editor key by key, as a user does (letters beyond ASCII too).
inline void typeInto(QWidget* editor, const QString& text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Opens the cell's editor, replaces its text by typing and commits it with Enter.
inline bool typeIntoCell(QAbstractItemView& view, const QModelIndex& index, const QString& text)
{
    view.setCurrentIndex(index);
    view.edit(index);
    auto* editor = qobject_cast<QLineEdit*>(view.indexWidget(index));
    if (!editor)
        return false;
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    typeInto(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits the editor's text from a queued call.
    QCoreApplication::processEvents();
    return true;
}

// Shows a page offscreen and lets its delegates paint.
inline bool showAndPaint(QWidget& page)
{
    page.resize(1500, 400);
    page.show();
    if (!QTest::qWaitForWindowExposed(&page))
        return false;
    page.repaint();
    QCoreApplication::processEvents();
    return true;
}

} // namespace kq31pagestest
