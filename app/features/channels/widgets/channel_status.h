#pragma once

#include "features/channels/channels_hub_data.h"

#include <QFrame>

class QLabel;

namespace orvanta::channels {

// The rounded box that says whether a channel is connected: tinted and ticked
// when it is, neutral with a broken link when not.
class ChannelStatusBlock final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChannelStatusBlock)

public:
    ChannelStatusBlock(bool connected, const QString& title, const QString& detail, QWidget* parent = nullptr);

    bool isConnected() const { return m_connected; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* detailLabel() const { return m_detail; }

private:
    bool m_connected;
    QLabel* m_title;
    QLabel* m_detail;
};

// The health banner of a connected channel: red when it is down, amber for
// any other warning; the message (from the backend) as a second line.
class ChannelHealthBanner final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChannelHealthBanner)

public:
    explicit ChannelHealthBanner(const ChannelHealth& health, QWidget* parent = nullptr);

    bool isDown() const { return m_down; }
    QLabel* titleLabel() const { return m_title; }
    // Null when the health carries no message.
    QLabel* messageLabel() const { return m_message; }

private:
    bool m_down;
    QLabel* m_title;
    QLabel* m_message = nullptr;
};

} // namespace orvanta::channels
