#pragma once

#include <QAbstractButton>

namespace orvanta::channels {

// A switch that shows a value it is told and asks for the other one when
// pressed: the owner decides (after the backend answered) what it shows.
class ToggleSwitch final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ToggleSwitch)

public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    bool isOn() const { return m_on; }
    void setOn(bool on);

    QSize sizeHint() const override { return {52, 32}; }

signals:
    // Pressed: the value the user asks for.
    void requested(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}

private:
    bool m_on = false;
};

} // namespace orvanta::channels
