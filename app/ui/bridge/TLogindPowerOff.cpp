/*
 * Asks systemd-logind over the system bus to switch the computer off without blocking. PowerOff
 * sends the call asynchronously and keeps a watcher whose finished handler logs an error answer.
 * Every failure, whether an unreachable bus or a refused call, ends in LogFailure rather than an
 * exception.
 */
#include "app/ui/bridge/TLogindPowerOff.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QString>

#include "media/FFLogger.h"

namespace vek {

namespace {

// Every failure goes through here at error level, with the same prefix ahead of the bus's own
// message.
void LogFailure(const QString& why)
{
    FFLogger().Log(nullptr, llError, "The computer could not be shut down: " + why.toStdString());
}

} // namespace

TLogindPowerOff::TLogindPowerOff() = default;
TLogindPowerOff::~TLogindPowerOff() = default;

void TLogindPowerOff::PowerOff()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    // Without a system bus there is nothing to call, and the bus's last error says why.
    if (!bus.isConnected()) {
        LogFailure(bus.lastError().message());
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PowerOff"));
    call << true; // interactive: the policy may ask the user
    // The answer comes while the event loop runs.
    pending_ = std::make_unique<QDBusPendingCallWatcher>(bus.asyncCall(call));
    // A second PowerOff replaces pending_ and so deletes the earlier watcher; that earlier call's
    // answer is then no longer logged.
    QObject::connect(pending_.get(), &QDBusPendingCallWatcher::finished, [](QDBusPendingCallWatcher* done) {
        const QDBusPendingReply<> reply = *done;
        if (reply.isError()) {
            LogFailure(reply.error().message());
        }
    });
}

} // namespace vek
