#pragma once

// The unit the two hand-run KQ-57K simulators show: the same serial number and registration
// code through the USB link and behind the relay, so that a database made from the local unit
// opens through the relay as well. The code is a valid one (it decodes to device 5712345).
namespace kq57ksim::hand {

constexpr char serialNumber[] = "57K12345678901";
constexpr char registrationCode[] = "CAC07-66KNK-VLVL";
// A phone number the remote connection dialog takes for the unit.
constexpr char phoneNumber[] = "+420601234567";

} // namespace kq57ksim::hand
