// The parameter server's answer: one datagram from the network, checked and decoded into the
// relay's address and port. The same bytes also go through the registration-code decoder.

#include "fuzzsupport.h"
#include "paramclient.h"
#include "paramprotocol.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray datagram = fuzz::bytes(data, size);
    const VorxParameters result = core::ParamClient::parseResponse(datagram);
    // Only the first bytes of a datagram are read, and the text lies within them.
    fuzz::require(result.address.toUtf8().size() <= core::param::maxAnswer,
                  "the address comes from the answer");
    (void)core::decodeRegistrationCode(datagram.left(16));
    (void)core::decodeRegistrationCode(datagram.left(14));
    return 0;
}
