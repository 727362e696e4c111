#pragma once

// One running program per user. The first start holds a lock file in a
// folder of the user's runtime folder that only the user can enter, and
// listens on a local socket beside it; a later start finds the lock taken,
// hands its arguments over the socket and ends once the running program has
// confirmed them.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;
class QWidget;

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Role { Primary, Secondary, Unavailable };

    // id names the lock and the socket. An empty folder means the folder
    // "quillmere" in the user's runtime folder.
    explicit SingleInstance(const QString &id, const QString &folder = QString(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock (a lock left by a program that no longer runs is taken
    // over), or finds that a running program holds it. Unavailable when no
    // private folder can be had; errorString says why.
    Role claim();
    // For the holder of the lock: opens the socket, replacing one left by a
    // killed program. False, with errorString, when it cannot.
    bool listen();
    // Closes the socket; the lock stays until the object goes.
    void stopListening();
    // Hands the arguments to the running program; true once it has confirmed
    // them within the time.
    bool sendMessage(const QStringList &arguments, int timeoutMs);

    // The window brought to the front whenever a message arrives.
    void setActivationWindow(QWidget *window, bool activateOnMessage = true);
    QWidget *activationWindow() const;
    void activateWindow();

    QString errorString() const { return m_error; }
    QString folder() const { return m_folder; }
    QString lockPath() const;
    QString socketPath() const;

    // The user's private folder for the lock and the socket, made with mode
    // 0700 when missing; "" (with the reason in error) when the runtime
    // folder is missing, or the folder is not a folder of this user.
    static QString privateRuntimeFolder(QString *error);

signals:
    void messageReceived(const QStringList &arguments);
    // A connection that sent something other than a message of ours.
    void messageRejected(const QString &reason);

private slots:
    void onNewConnection();

private:
    void readFrom(QLocalSocket *socket);

    QString m_id;
    QString m_folder;
    QString m_error;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    QPointer<QWidget> m_activationWindow;
    bool m_activateOnMessage = false;
};

// The message: a magic word, a version, the length of the payload, then the
// payload, the list of arguments in Qt's data-stream form.
QByteArray encodeInstanceMessage(const QStringList &arguments);

enum class InstanceMessageState { Complete, Incomplete, Invalid };
// Reads a message from the start of buffer; the arguments are set only for a
// complete message.
InstanceMessageState decodeInstanceMessage(const QByteArray &buffer, QStringList *arguments);
// The largest payload a message may have.
constexpr int maxInstanceMessageBytes = 4 * 1024 * 1024;
