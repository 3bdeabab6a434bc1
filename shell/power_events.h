// shell/power_events.h: TPowerEvents tells the window when the computer goes to sleep and
// when it wakes: the login manager's PrepareForSleep signal on the system bus.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace qs {

class TPowerEvents : public QObject {
  Q_OBJECT

public:
  // The login manager's bus name: only signals it sends count.
  static constexpr const char* kLoginManager = "org.freedesktop.login1";

  // Listens on bus to the sender named service (tests use their own bus and sender).
  TPowerEvents(QDBusConnection bus, const QString& service, QObject* parent = nullptr);
  // Listens to the login manager on the system bus; without a system bus nothing is told.
  explicit TPowerEvents(QObject* parent = nullptr);

  // Listening: the signal is subscribed to.
  bool Listening() const { return fListening; }

signals:
  void Sleeping();
  void Waking();

private slots:
  void PrepareForSleep(bool start);

private:
  bool fListening = false;
};

} // namespace qs
