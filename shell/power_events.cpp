// shell/power_events.cpp: the login manager's sleep signal.
#include "shell/power_events.h"

namespace qs {

// Both constructors end here; tests pass their own bus and sender, the default one passes the
// system bus and the login manager.
TPowerEvents::TPowerEvents(QDBusConnection bus, const QString& service, QObject* parent)
    : QObject(parent) {
  // The && skips the subscription when the bus has no connection, so fListening is false both then
  // and when the subscription itself fails.
  fListening = bus.isConnected() &&
               bus.connect(service, QStringLiteral("/org/freedesktop/login1"),
                           QStringLiteral("org.freedesktop.login1.Manager"),
                           QStringLiteral("PrepareForSleep"), this, SLOT(PrepareForSleep(bool)));
}

TPowerEvents::TPowerEvents(QObject* parent)
    : TPowerEvents(QDBusConnection::systemBus(), QString::fromLatin1(kLoginManager), parent) {}

void TPowerEvents::PrepareForSleep(bool start) {
  // The login manager sends true just before the computer sleeps and false after it wakes.
  if (start) {
    emit Sleeping();
  } else {
    emit Waking();
  }
}

} // namespace qs
