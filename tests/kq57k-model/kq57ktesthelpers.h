/*
 * Finds items of the model by a path of object names and records the messages that Qt code prints.
 * The log takes over the process-wide message handler while it lives; as a handler is a plain
 * function, it reaches the log through one static pointer, so two logs must not live at once.
 * Messages may come from several threads, hence the mutex, and the searches work on a copy of the
 * list.
 */
#pragma once

#include "item.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

namespace kq57ktest {

// The item at a path of object names below `root`, such as "users/names/name05".
inline Framework::Item* at(Framework::Item* root, const QString& path)
{
    Framework::Item* item = root;
    const QStringList names = path.split(QLatin1Char('/'));
    for (const QString& name : names) {
        Framework::Item* next = nullptr;
        for (Framework::Item* child : item->children()) {
            if (child->objectName() == name) {
                next = child;
                break;
            }
        }
        // A name without a match ends the walk, and callers that use the result unchecked need an
        // existing path.
        if (!next)
            return nullptr;
        item = next;
    }
    return item;
}

// Collects every message of the process while it lives.
class MessageLog
{
public:
    MessageLog()
    {
        current() = this;
        m_previous = qInstallMessageHandler(&MessageLog::handle);
    }
    ~MessageLog()
    {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    QStringList lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    bool contains(const QString& text) const
    {
        const QStringList all = lines();
        for (const QString& line : all) {
            if (line.contains(text))
                return true;
        }
        return false;
    }
    bool hasLineStartingWith(const QString& text) const
    {
        const QStringList all = lines();
        for (const QString& line : all) {
            if (line.startsWith(text))
                return true;
        }
        return false;
    }

private:
    static MessageLog*& current()
    {
        static MessageLog* log = nullptr;
        return log;
    }
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        if (MessageLog* log = current()) {
            // The text is stored and not passed to the previous handler.
            QMutexLocker lock(&log->m_mutex);
            log->m_lines << text;
        }
    }

    mutable QMutex m_mutex;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace kq57ktest
