// Tests of the sleep and wake signals on a private message bus started by the test: the
// login manager's signal is told, the same signal from any other sender is not.
#include "shell/power_events.h"
#include "tests/shell/offscreen_application.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace qs {
namespace {

// Each test starts its own dbus-daemon, so the signals never reach the real session or system bus.
class PowerEventsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { StartOffscreenApplication(); }

  void SetUp() override {
    // --print-address=1 writes the new bus's address to standard output. The first line read from
    // the process is that address.
    fDaemon.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1")});
    ASSERT_TRUE(fDaemon.waitForStarted()) << "dbus-daemon is not installed";
    ASSERT_TRUE(fDaemon.waitForReadyRead(5000));
    fAddress = QString::fromUtf8(fDaemon.readLine()).trimmed();
  }
  void TearDown() override {
    // Named connections are dropped before the daemon is killed. Without this, a name used again
    // in a later test would refer to the old connection.
    for (const QString& name : fConnections) {
      QDBusConnection::disconnectFromBus(name);
    }
    fDaemon.kill();
    fDaemon.waitForFinished();
  }

  // Each name must differ: Qt hands back the existing connection for a name already in use. The
  // name is recorded so TearDown can disconnect it.
  QDBusConnection Connect(const QString& name) {
    fConnections << name;
    return QDBusConnection::connectToBus(fAddress, name);
  }

  // The signal carries one boolean: true as the machine goes to sleep, false as it wakes.
  static void SendPrepareForSleep(QDBusConnection& bus, bool start) {
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("PrepareForSleep"));
    signal << start;
    ASSERT_TRUE(bus.send(signal));
  }

  QProcess fDaemon;
  QString fAddress;
  QStringList fConnections;
};

TEST_F(PowerEventsTest, TheLoginManagersSignalIsToldAndNoOneElses) {
  QDBusConnection manager = Connect(QStringLiteral("manager"));
  QDBusConnection impostor = Connect(QStringLiteral("impostor"));
  ASSERT_TRUE(manager.isConnected() && impostor.isConnected());
  // The manager connection's unique bus name is given as the only sender whose signal counts.
  TPowerEvents power(Connect(QStringLiteral("program")), manager.baseService());
  ASSERT_TRUE(power.Listening());
  QSignalSpy sleeping(&power, &TPowerEvents::Sleeping);
  QSignalSpy waking(&power, &TPowerEvents::Waking);

  // The impostor sends first. If its signal were taken, sleeping would reach two by the end.
  SendPrepareForSleep(impostor, true);
  SendPrepareForSleep(manager, true);
  ASSERT_TRUE(sleeping.wait(5000));
  SendPrepareForSleep(manager, false);
  ASSERT_TRUE(waking.wait(5000));
  // The short wait lets any late delivery arrive before the counts are checked.
  QTest::qWait(50);
  EXPECT_EQ(sleeping.count(), 1) << "the impostor's signal counted";
  EXPECT_EQ(waking.count(), 1);
}

TEST_F(PowerEventsTest, WithoutABusNothingListens) {
  // No bus exists at that path, so the connection fails and nothing can listen. The name is still
  // recorded so TearDown disconnects it.
  TPowerEvents power(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"),
                                                   QStringLiteral("nowhere")),
                     QString::fromLatin1(TPowerEvents::kLoginManager));
  fConnections << QStringLiteral("nowhere");
  EXPECT_FALSE(power.Listening());
}

} // namespace
} // namespace qs
