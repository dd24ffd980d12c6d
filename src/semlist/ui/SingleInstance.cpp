#include "semlist/ui/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <unistd.h>

namespace corvex {

namespace {

// "corvex-semlist-" + the user + a digest of the folder's absolute path: one name per user and
// dictionary, short enough for a socket path.
QString instanceName(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
    if (ec) absolute = folder;
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(absolute.lexically_normal().string()),
                                 QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    return QStringLiteral("corvex-semlist-%1-%2")
        .arg(static_cast<qulonglong>(::getuid()))
        .arg(QString::fromLatin1(digest));
}

// How long a later start keeps trying to reach the first one, which may have taken the lock
// but not yet started listening.
constexpr int kReachMs = 5000;

}  // namespace

TSingleInstance::TSingleInstance(const std::filesystem::path& programFolder, QObject* parent)
    : QObject(parent),
      m_name(instanceName(programFolder)),
      m_lock(QDir::tempPath() + "/" + m_name + ".lock") {
    // Held for the editor's whole life: only a lock whose process is gone is stale.
    m_lock.setStaleLockTime(0);
}

TSingleInstance::~TSingleInstance() = default;

bool TSingleInstance::claim() {
    if (m_lock.tryLock(0)) {
        listen();
        return true;
    }
    // A lock that cannot be made at all (no temporary folder) must not keep the editor from
    // starting; only a lock held by another editor does.
    if (m_lock.error() != QLockFile::LockFailedError) return true;
    askFirstToComeForward();
    return false;
}

void TSingleInstance::listen() {
    // A socket left by an editor that crashed would make listen() fail; the lock says it is
    // nobody's now.
    QLocalServer::removeServer(m_name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) return;  // this editor runs; later starts cannot reach it
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = m_server->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            s->disconnectFromServer();
            emit activationRequested();
        }
    });
}

void TSingleInstance::askFirstToComeForward() {
    const QDeadlineTimer deadline(kReachMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(m_name);
        if (socket.waitForConnected(500)) {
            socket.write("front\n");
            socket.waitForBytesWritten(500);
            socket.disconnectFromServer();
            return;
        }
        QThread::msleep(50);
    }
}

}  // namespace corvex
