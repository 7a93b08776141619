#include "single_instance.h"

#include "engine/engine.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <memory>

namespace orvanta::host {

namespace {
// A message is one link and its line break; anything longer is not from a
// start of ours, wherever its line breaks stand.
constexpr qsizetype kMaxMessage = engine::kMaxRouteLength + 1;
constexpr std::chrono::milliseconds kProbeTimeout(200);

bool someoneListens(const QString& name)
{
    QLocalSocket probe;
    probe.connectToServer(name);
    return probe.waitForConnected(int(kProbeTimeout.count()));
}
} // namespace

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent)
    , m_name(std::move(serverName))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerName()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    const QByteArray key = (user + QLatin1Char('\n') + QCoreApplication::applicationDirPath()).toUtf8();
    const QString name = QStringLiteral("orvanta-")
        + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16));
#ifdef Q_OS_LINUX
    // The user's own runtime folder rather than the shared temporary one, where anyone could take the name first.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return QDir(runtime).filePath(name);
#endif
    return name;
}

bool SingleInstance::forwardToRunning(const QString& link, std::chrono::milliseconds timeout)
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(int(timeout.count())))
        return false;
    QString line = link;
    line.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    socket.write(line.toUtf8() + '\n');
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(timeout.count())))
            return false;
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(int(timeout.count()));
    return true;
}

bool SingleInstance::listen()
{
    if (isListening())
        return true;
    // Asked first: a second server on the name would not fail on every system, it would take the name over.
    if (someoneListens(m_name))
        return false;
    delete m_server;
    m_server = new QLocalServer(this);
#ifdef Q_OS_WIN
    // Other users on the machine cannot push links into this program.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
#endif
    bool listening = m_server->listen(m_name);
    if (!listening && m_server->serverError() == QAbstractSocket::AddressInUseError) {
        // Left behind by a program that crashed: nobody answered on it.
        QLocalServer::removeServer(m_name);
        listening = m_server->listen(m_name);
    }
    if (!listening)
        return false;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection())
            serve(socket);
    });
    return true;
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

void SingleInstance::serve(QLocalSocket* socket)
{
    // The socket buffers no more than one message holds.
    socket->setReadBufferSize(kMaxMessage);
    auto buffer = std::make_shared<QByteArray>();
    auto readLine = [this, socket, buffer] {
        buffer->append(socket->read(kMaxMessage - buffer->size()));
        const qsizetype end = buffer->indexOf('\n');
        if (end < 0 && buffer->size() < kMaxMessage)
            return;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        if (end >= 0)
            emit linkReceived(QString::fromUtf8(buffer->left(end)).trimmed());
    };
    connect(socket, &QLocalSocket::readyRead, this, readLine);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (socket->bytesAvailable() > 0)
        readLine();
}

} // namespace orvanta::host
