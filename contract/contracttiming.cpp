/*
 * Keeps one timing record for the whole process, built with its defaults on first use and
 * overwritten in place.
 */
#include "contracttiming.h"

namespace Module {

namespace {
ContractTiming& instance()
{
    static ContractTiming timing;
    return timing;
}
} // namespace

const ContractTiming& ContractTiming::current()
{
    return instance();
}

void ContractTiming::set(const ContractTiming& timing)
{
    instance() = timing;
}

void ContractTiming::reset()
{
    instance() = ContractTiming();
}

} // namespace Module
