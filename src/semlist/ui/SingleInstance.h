#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <filesystem>
#include <memory>

class QLocalServer;

namespace corvex {

// One concept dictionary editor per dictionary. The first semlist started on a program folder
// holds a lock file and listens on a local socket, both named after that folder (and the user);
// a later start finds the lock taken, asks the first over the socket to come to the front and
// ends. A lock left by an editor that crashed is taken over (its process is gone).
class TSingleInstance : public QObject {
    Q_OBJECT
  public:
    explicit TSingleInstance(const std::filesystem::path& programFolder, QObject* parent = nullptr);
    ~TSingleInstance() override;

    // True when no other editor runs on the folder: this one listens from now on. False when
    // one does; it has been asked to come to the front.
    bool claim();

    const QString& serverName() const { return m_name; }

  signals:
    // A later start asked this editor to come to the front.
    void activationRequested();

  private:
    void listen();
    void askFirstToComeForward();

    QString m_name;
    QLockFile m_lock;
    QLocalServer* m_server = nullptr;
};

}  // namespace corvex
