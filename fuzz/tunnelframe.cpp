// The tunnel's frame reader: one datagram from the network, checked and unscrambled.

#include "fuzzsupport.h"
#include "tunnelprotocol.h"
#include "vorx.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace proto = core::tunnel;
    const QByteArray datagram = fuzz::bytes(data, size);
    const QByteArray frame = core::Vorx::parseDatagram(datagram);
    if (frame.isEmpty())
        return 0;
    fuzz::require(core::Vorx::checkCrc(datagram), "an accepted datagram has a matching trailer");
    fuzz::require(frame.size() >= proto::headerSize && quint8(frame.at(0)) == proto::frameMarker,
                  "an accepted frame has a header and the marker");
    fuzz::require(frame.size() == datagram.size() - proto::trailerSize, "only the trailer is removed");
    // Scrambling the frame again gives the datagram back: the reader inverted the writer's step.
    QByteArray again = frame;
    core::Vorx::scrambleFrame(again);
    fuzz::require(again == datagram.left(frame.size()), "unscramble is the inverse of scramble");
    (void)core::Vorx::protocolName(quint8(frame.at(7)) & 0x0F);
    return 0;
}
