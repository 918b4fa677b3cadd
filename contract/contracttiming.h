#pragma once

namespace Module {

// Fixed waits of the optional plug-in base classes. Tests shorten them through set().
struct ContractTiming
{
    int searchWaitMs = 5000; // longest wait of one ConnectorBase::findNextConnected call

    static const ContractTiming& current();
    static void set(const ContractTiming& timing);
    static void reset();
};

} // namespace Module
