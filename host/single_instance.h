#pragma once

#include <QObject>
#include <QString>

#include <chrono>

class QLocalServer;
class QLocalSocket;

namespace orvanta::host {

// One program per user and installation: a later start hands its link to the
// running program over a local socket and ends.
class SingleInstance final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)

public:
    explicit SingleInstance(QString serverName, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The user's name and the program's folder, hashed: a test build never talks to an installed program.
    static QString defaultServerName();

    // True when a running program took the link ("" only brings it to the front).
    bool forwardToRunning(const QString& link, std::chrono::milliseconds timeout = std::chrono::milliseconds(1000));
    // Starts taking links of later starts; false when another program already does.
    bool listen();
    bool isListening() const;

signals:
    void linkReceived(const QString& link);

private:
    void serve(QLocalSocket* socket);

    QString m_name;
    QLocalServer* m_server = nullptr;
};

} // namespace orvanta::host
