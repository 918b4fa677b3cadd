#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUdpSocket>

namespace sim {

// A UDP proxy between the program and the relay that loses (or doubles) datagrams by rule.
// The program sends to the proxy's port; the proxy passes each datagram on to the relay from
// a socket of its own, and the relay's answers back to whichever program socket spoke last.
class LossyProxy : public QObject
{
    Q_OBJECT

public:
    enum Direction
    {
        ToRelay,
        ToProgram,
        BothWays
    };

    // One rule, counted in its own direction from the proxy's start. As text (parse()):
    //   DIRECTION ":" SELECTOR, DIRECTION one of to-relay, to-program, both;
    //   SELECTOR one of every=N (the Nth, 2Nth, ... datagram), first=N (datagrams 1 to N),
    //   number=K (the Kth datagram), type=NAME, type=NAME*M (the first M frames of that type) or
    //   type=NAME@K (the Kth frame of that type); NAME one of INIT, AUTH, CON1, CON2, HB, TALK,
    //   CLOSE, BULK.
    struct Rule
    {
        enum Selector
        {
            Every,
            First,
            Number,
            Type
        };
        Direction direction = ToProgram;
        Selector selector = Every;
        int n = 0;              // N, K, or the type code
        int from = 1;           // for Type: the first frame of that type it takes
        int times = 1;          // for Type: how many frames of that type
        bool duplicate = false; // the datagram goes twice instead of not at all
    };

    explicit LossyProxy(QObject* parent = nullptr);
    ~LossyProxy() override;

    static bool parse(const QString& text, bool duplicate, Rule* rule, QString* error);

    // Binds the program's side on a loopback address.
    bool listen(quint16 port = 0, const QHostAddress& address = QHostAddress(QHostAddress::LocalHost));
    quint16 port() const;
    void setRelay(const QHostAddress& address, quint16 port);

    QList<Rule> rules;

    // What happened to the datagrams, one line each that a rule touched ("dropped to-program #2
    // HB"); and how many passed each way.
    const QStringList& events() const { return eventLog; }
    int passed(Direction direction) const { return direction == ToRelay ? passedToRelay : passedToProgram; }

signals:
    void ruleApplied(const QString& event);

private:
    void fromProgram();
    void fromRelay();
    // How many copies of the datagram go on (0, 1 or 2).
    int copies(Direction direction, const QByteArray& datagram);

    QUdpSocket front; // the program's side
    QUdpSocket back;  // the relay's side
    QHostAddress relayAddress;
    quint16 relayPort = 0;
    QHostAddress program;
    quint16 programPort = 0;
    int counted[2] = {0, 0};
    int typeCounts[2][16] = {}; // frames seen of each type, per direction
    QStringList eventLog;
    int passedToRelay = 0;
    int passedToProgram = 0;
};

} // namespace sim
