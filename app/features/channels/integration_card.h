#pragma once

#include "core/json.h"

#include <QFrame>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace orvanta {
class AppIconView;
} // namespace orvanta

namespace orvanta::channels {

class SyncProgressBar;

// One hosted shop builder's card: an expandable tile with the shop address
// and token fields, the last syncs, the running sync's progress and the
// buttons for the card's state. It shows what it is given and tells what was
// pressed; the section decides.
class IntegrationCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IntegrationCard)

public:
    struct State
    {
        Json record;             // the platform's integration record, or null
        std::optional<Json> run; // the run the card follows (connected only)
        bool acting = false;     // an action of the section runs
        QString result;          // how the last run the user followed ended, until the next one
    };

    explicit IntegrationCard(const QString& platform, QWidget* parent = nullptr);

    QString platform() const { return m_platform; }
    void setState(const State& state);
    const State& state() const { return m_state; }

    bool isConnected() const;
    bool isRunning() const;
    bool isPaused() const;
    bool isExpanded() const;
    // The user's own choice wins over the rule once made.
    void setExpanded(bool expanded);

    QLineEdit* siteField() const { return m_site; }
    QLineEdit* tokenField() const { return m_token; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    QLabel* tokenLabel() const { return m_tokenLabel; }
    QLabel* lastSyncLabel() const { return m_lastSync; }
    QLabel* resultLabel() const { return m_result; }
    SyncProgressBar* progressBar() const { return m_progress; }
    QPushButton* docsButton() const { return m_docs; }
    QPushButton* connectButton() const { return m_connect; }
    QPushButton* syncButton() const { return m_sync; }
    QPushButton* pauseButton() const { return m_pause; }
    QPushButton* resumeButton() const { return m_resume; }
    QPushButton* disconnectButton() const { return m_disconnect; }

signals:
    void connectRequested();
    void syncRequested();
    void pauseRequested();
    void resumeRequested();
    void disconnectRequested();
    void docsRequested();

private:
    QWidget* buildHeader();
    void refresh();

    QString m_platform;
    State m_state;
    std::optional<bool> m_userExpanded;

    QWidget* m_header = nullptr;
    AppIconView* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QToolButton* m_arrow = nullptr;
    QWidget* m_body = nullptr;
    QPushButton* m_docs = nullptr;
    QLineEdit* m_site = nullptr;
    QLabel* m_tokenLabel = nullptr;
    QLineEdit* m_token = nullptr;
    QLabel* m_lastSync = nullptr;
    QLabel* m_result = nullptr;
    SyncProgressBar* m_progress = nullptr;
    QPushButton* m_connect = nullptr;
    QPushButton* m_sync = nullptr;
    QPushButton* m_pause = nullptr;
    QPushButton* m_resume = nullptr;
    QPushButton* m_disconnect = nullptr;
};

} // namespace orvanta::channels
