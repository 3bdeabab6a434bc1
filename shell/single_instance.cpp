// shell/single_instance.cpp: the lock file, the local socket and the frames of a forwarded
// command line.
#include "shell/single_instance.h"

#include <QDataStream>
#include <QLocalSocket>
#include <QThread>

#include <array>

namespace qs {
namespace {

constexpr qint64 kFrameSize = 3 * sizeof(qint64);
constexpr int kAnswerWait = 10000; // ms a second start waits for each answer

QByteArray Frame(TMessageId id, TMessageParam wParam, TMessageParam lParam) {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out << qint64(id) << qint64(wParam) << qint64(lParam);
  return bytes;
}

bool SendFrame(QLocalSocket& socket, TMessageId id, TMessageParam wParam) {
  socket.write(Frame(id, wParam, 0));
  if (!socket.waitForBytesWritten(kAnswerWait)) {
    return false;
  }
  while (socket.bytesAvailable() < qint64(sizeof(qint64))) {
    if (!socket.waitForReadyRead(kAnswerWait)) {
      return false;
    }
  }
  socket.read(sizeof(qint64));
  return true;
}

} // namespace

TSingleInstance::TSingleInstance(const std::filesystem::path& folder)
    : fSocketPath(folder / "instance.socket"),
      fLock(QString::fromStdString((folder / "instance.lock").string())) {
  // A running copy keeps its lock however old it is; only a lock whose process is gone is
  // stale.
  fLock.setStaleLockTime(0);
}

TSingleInstance::~TSingleInstance() {
  if (fServer != nullptr) {
    fServer->close();
  }
}

bool TSingleInstance::Acquire() {
  return fLock.tryLock(0);
}

void TSingleInstance::Listen() {
  const QString name = QString::fromStdString(fSocketPath.string());
  // A socket file left by a copy that was killed would block listening.
  QLocalServer::removeServer(name);
  fServer = std::make_unique<QLocalServer>();
  fServer->setSocketOptions(QLocalServer::UserAccessOption);
  if (!fServer->listen(name)) {
    fServer.reset(); // still the only copy; a second start finds no one to hand over to
    return;
  }
  connect(fServer.get(), &QLocalServer::newConnection, this, &TSingleInstance::Accept);
}

void TSingleInstance::Accept() {
  while (QLocalSocket* socket = fServer->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      while (socket->bytesAvailable() >= kFrameSize) {
        QDataStream in(socket->read(kFrameSize));
        qint64 id = 0;
        qint64 wParam = 0;
        qint64 lParam = 0;
        in >> id >> wParam >> lParam;
        const qint64 answer =
            OnMessage ? OnMessage(static_cast<TMessageId>(id), wParam, lParam) : 0;
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << answer;
        socket->write(bytes);
      }
    });
  }
}

bool TSingleInstance::Forward(const std::vector<std::string>& arguments,
                              std::chrono::milliseconds patience) const {
  QLocalSocket socket;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    socket.connectToServer(QString::fromStdString(fSocketPath.string()));
    if (socket.waitForConnected(500)) {
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    QThread::msleep(100);
  }
  if (!SendFrame(socket, msg::kShowYourself, 0)) {
    return false;
  }
  for (const std::string& argument : arguments) {
    for (const char byte : argument) {
      if (byte != 0 &&
          !SendFrame(socket, msg::kCommandLineChar, static_cast<unsigned char>(byte))) {
        return false;
      }
    }
    if (!SendFrame(socket, msg::kCommandLineChar, 13) ||
        !SendFrame(socket, msg::kCommandLineChar, 10)) {
      return false;
    }
  }
  const bool done = SendFrame(socket, msg::kCommandLineChar, 0);
  socket.disconnectFromServer();
  return done;
}

} // namespace qs
