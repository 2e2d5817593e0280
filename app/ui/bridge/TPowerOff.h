#pragma once
// Switching the computer off at the end of a batch. The program asks the login manager;
// tests put in an object that only records the request.
namespace vek {

class TPowerOff {
public:
    virtual ~TPowerOff() = default;
    // Asks for the power-off and returns at once; a refusal is logged, never thrown.
    virtual void PowerOff() = 0;
};

} // namespace vek
