/*
 * Routes Qt's log through a handler of its own and keeps the message texts in order, for tests to
 * search or count. A Qt message handler is a plain function, so it reaches the live object through
 * one static pointer. Only one capture may therefore live at a time; its end puts the earlier
 * handler back.
 */
#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects the debug log while it lives, so tests can check what was and was not written.
class LogCapture
{
public:
    LogCapture() : previous(qInstallMessageHandler(&LogCapture::handler)) { active() = this; }
    ~LogCapture()
    {
        qInstallMessageHandler(previous);
        active() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& lines() const { return captured; }
    bool contains(const QString& text) const
    {
        for (const QString& line : captured)
            if (line.contains(text))
                return true;
        return false;
    }
    int count(const QString& text) const
    {
        int n = 0;
        for (const QString& line : captured)
            n += line.contains(text) ? 1 : 0;
        return n;
    }
    void clear() { captured.clear(); }

private:
    static LogCapture*& active()
    {
        static LogCapture* current = nullptr;
        return current;
    }
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (LogCapture* self = active())
            self->captured.append(message);
        // Debug lines are kept but not passed on; warnings and worse still reach the earlier
        // handler, if there was one.
        if (type != QtDebugMsg && active() && active()->previous)
            active()->previous(type, context, message);
    }

    QtMessageHandler previous;
    QStringList captured;
};
