#pragma once

#include <QWidget>

class QLabel;

namespace orvanta {

class ProgressRing;

// The standard loading body: a centred progress ring, with an optional
// message 16 px below it.
class AppLoading final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppLoading)

public:
    explicit AppLoading(const QString& message = {}, QWidget* parent = nullptr);

    ProgressRing* ring() const { return m_ring; }
    QLabel* messageLabel() const { return m_message; }

private:
    ProgressRing* m_ring;
    QLabel* m_message = nullptr;
};

} // namespace orvanta
