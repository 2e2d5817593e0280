#pragma once
// The power-off of the login manager (systemd-logind) over the system bus: the desktop's
// own way to switch off, which asks for the user's consent where the policy wants it.
#include <memory>

#include "app/ui/bridge/TPowerOff.h"

class QDBusPendingCallWatcher;

namespace vek {

class TLogindPowerOff : public TPowerOff {
public:
    TLogindPowerOff();
    ~TLogindPowerOff() override;

    // Calls org.freedesktop.login1.Manager.PowerOff(interactive) without waiting for the
    // answer; an error answer goes to the log.
    void PowerOff() override;

private:
    std::unique_ptr<QDBusPendingCallWatcher> pending_;
};

} // namespace vek
